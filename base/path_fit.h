// A path shown in a fixed number of columns: when it does not fit, its end is kept, the name of
// the file and as many of its folders as fit, after "...": ".../folder/name.nc".
#pragma once

#include <cstddef>
#include <string>

namespace vantor {

// `path` when it has at most `columns` characters; otherwise "..." and the longest end of the
// path that starts at a "/" and fits, or, when not even the name fits with it, the name's end.
std::string PathEndThatFits(const std::string &path, std::size_t columns);

} // namespace vantor

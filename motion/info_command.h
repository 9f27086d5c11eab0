// vantor --info FILE [--dialect NAME] [--machine FILE] [--json]: the figures and problems of a
// program without a window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vantor {

// The words after --info. The figures go to `out`, messages naming the file to `err`. Without
// --machine the profile at `homeProfile` is read when it exists (else the defaults). Exit 0 no
// problem found, 1 problems, 2 the file (or the profile) cannot be read or the words are wrong.
int RunInfoCommand(const std::vector<std::string> &args, const std::string &homeProfile,
                   std::ostream &out, std::ostream &err);
std::string InfoCommandUsage();

} // namespace vantor

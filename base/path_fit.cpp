#include "base/path_fit.h"

namespace vantor {

std::string PathEndThatFits(const std::string &path, std::size_t columns) {
    if (path.size() <= columns)
        return path;
    static constexpr char kMark[] = "...";
    constexpr std::size_t kMarkLength = sizeof kMark - 1;
    if (columns <= kMarkLength)
        return path.substr(path.size() - columns);
    const std::size_t room = columns - kMarkLength;
    // The first "/" whose end fits: the most of the path's end that can be shown whole.
    const std::size_t slash = path.find('/', path.size() - room);
    if (slash != std::string::npos)
        return kMark + path.substr(slash);
    return kMark + path.substr(path.size() - room);
}

} // namespace vantor

#include "store/paths.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantor {

std::string JoinPath(const std::string &dir, const std::string &name) {
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

std::string DirectoryOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string TitleOf(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasText(const std::string &text) { return text.find_first_not_of(' ') != std::string::npos; }

bool FileExists(const std::string &path) {
    if (!HasText(path))
        return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool SameFile(const std::string &a, const std::string &b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string MakeUniqueTempName(const std::string &dir, const std::string &prefix) {
    std::string pattern = JoinPath(dir, prefix + "XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = ::mkstemp(buffer.data());
    if (fd < 0)
        return std::string();
    ::close(fd);
    return std::string(buffer.data());
}

} // namespace vantor

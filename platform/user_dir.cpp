#include "platform/user_dir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

bool IsUserOnlyDirectory(const std::string &path, bool followLinks) {
    struct stat st;
    int result = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    return result == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

bool MakeUserOnlyDirectory(const std::string &path) {
    if (path.empty())
        return false;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return false;
    return true;
}

bool MakeDirectories(const std::string &path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    ::mkdir(path.c_str(), 0700);
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string TemporaryRoot() {
    const char *tmp = std::getenv("TMPDIR");
    struct stat st;
    if (tmp && *tmp == '/' && ::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::string dir = tmp;
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        return dir;
    }
    return "/tmp";
}

bool IsSafeParent(const std::string &dir) {
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ((st.st_mode & S_IWOTH) == 0 || (st.st_mode & S_ISVTX) != 0);
}

std::string UserRuntimeDirectory() {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/' || !IsUserOnlyDirectory(runtime, true))
        return std::string();
    std::string dir = runtime;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string SafeTemporaryRoot() {
    std::string root = TemporaryRoot();
    return IsSafeParent(root) ? root : UserRuntimeDirectory();
}

std::string UserTemporaryDirectory(const std::string &root) {
    std::string dir = root;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir + "vantor-" + std::to_string(::geteuid());
}

} // namespace vantor

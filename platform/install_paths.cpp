#include "platform/install_paths.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VANTOR_DATA_FROM_BIN
#define VANTOR_DATA_FROM_BIN "../share/vantor"
#endif

namespace vantor {

namespace {

constexpr const char *kHelpName = "vantor-help.html";

bool IsDirectory(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ProgramDir() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string exe(buffer, static_cast<size_t>(n));
    size_t slash = exe.find_last_of('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

} // namespace

std::string ProgramDataDir() { return ProgramDataDirFor(ProgramDir()); }

std::string ProgramDataDirFor(const std::string &bin) {
    if (bin.empty())
        return {};
    std::string relative = VANTOR_DATA_FROM_BIN;
    std::string dir = relative.front() == '/' ? relative : bin + "/" + relative;
    char resolved[PATH_MAX];
    if (::realpath(dir.c_str(), resolved) == nullptr)
        return {};
    dir = resolved;
    return IsFile(dir + "/" + kHelpName) ? dir : std::string();
}

std::string ShippedHelpDocument() {
    std::string dir = ProgramDataDir();
    return dir.empty() ? std::string() : dir + "/" + kHelpName;
}

std::string ProgramFilesHelp() {
    std::string dir = ProgramDataDir();
    if (dir.empty())
        return "\nHelp document: built into the program\n";
    std::string text = "\nHelp document: " + ShippedHelpDocument() + "\n";
    if (IsDirectory(dir + "/examples"))
        text += "Sample programs and colour table: " + dir + "/examples\n";
    return text;
}

} // namespace vantor

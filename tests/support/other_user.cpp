#include "tests/support/other_user.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantor {

bool CanBecomeAnotherUser() { return ::geteuid() == 0; }

void GiveToOtherUser(const std::vector<std::string> &paths) {
    namespace fs = std::filesystem;
    for (const std::string &path : paths) {
        (void)!::lchown(path.c_str(), kOtherUid, kOtherGid);
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(path, ec)))
            for (const auto &entry : fs::recursive_directory_iterator(path, ec))
                (void)!::lchown(entry.path().c_str(), kOtherUid, kOtherGid);
    }
}

bool RunAsOtherUser(const std::function<void()> &body) {
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGid) != 0 || ::setuid(kOtherUid) != 0)
            ::_exit(3);
        body();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace vantor

#include "compare/compare_io.h"
#include "compare/compare_internal.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace vantor::compare_io {

long long ReadAt(int fd, void *buffer, std::size_t count, FilePosition offset) {
    std::size_t got = 0;
    while (got < count) {
        ssize_t n = ::pread(fd, static_cast<char *>(buffer) + got, count - got,
                            static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(got);
}

bool WriteAt(int fd, const void *buffer, std::size_t count, FilePosition offset) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = ::pwrite(fd, static_cast<const char *>(buffer) + done, count - done,
                             static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void NoteFailure(const std::string &file, const std::string &reason) {
    if (Compare.Failed)
        return;
    MutableCompare.Failed = true;
    MutableCompare.FailedFile = file;
    MutableCompare.FailedReason = reason;
}

void NoteFailure(const std::string &file, int error) { NoteFailure(file, std::strerror(error)); }

void CloseHandle(int &fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace vantor::compare_io

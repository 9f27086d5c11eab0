#include "base/io.h"

#include <unistd.h>

namespace vantor {

ssize_t ReadSome(int fd, void *buffer, std::size_t count) {
    return RetryInterrupted([&] { return ::read(fd, buffer, count); });
}

ssize_t ReadFully(int fd, void *buffer, std::size_t count) {
    return ReadFullyWith(buffer, count,
                         [fd](char *p, std::size_t n, std::uint64_t) { return ::read(fd, p, n); });
}

ssize_t PreadFully(int fd, void *buffer, std::size_t count, std::uint64_t offset) {
    return ReadFullyWith(buffer, count, [fd, offset](char *p, std::size_t n, std::uint64_t done) {
        return ::pread(fd, p, n, static_cast<off_t>(offset + done));
    });
}

bool WriteFully(int fd, const void *buffer, std::size_t count) {
    return WriteFullyWith(buffer, count, [fd](const char *p, std::size_t n, std::uint64_t) {
        return ::write(fd, p, n);
    });
}

bool PwriteFully(int fd, const void *buffer, std::size_t count, std::uint64_t offset) {
    return WriteFullyWith(buffer, count,
                          [fd, offset](const char *p, std::size_t n, std::uint64_t done) {
                              return ::pwrite(fd, p, n, static_cast<off_t>(offset + done));
                          });
}

} // namespace vantor

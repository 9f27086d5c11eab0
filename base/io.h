// Reads and writes that survive signals: a call the system interrupted before it moved a byte
// (EINTR) is made again, and a short transfer goes on from where it stopped. Each leaves
// errno set when it fails.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

namespace vantor {

// Makes call() (one read, write or copy of the system) again while it is interrupted;
// returns what the last call returned.
template <class Call> auto RetryInterrupted(Call call) {
    for (;;) {
        auto n = call();
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

// The loops over a single call given by the caller (the store passes its FileIo seam):
// transfer(p, n, done) moves at most n bytes at p, done bytes after the start, and returns
// what read or write returns.

// Reads up to count bytes, fewer only where the source ends; the number read, or -1.
template <class Read> ssize_t ReadFullyWith(void *buffer, std::size_t count, Read read) {
    char *p = static_cast<char *>(buffer);
    std::size_t total = 0;
    while (total < count) {
        ssize_t n = read(p + total, count - total, static_cast<std::uint64_t>(total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(total);
}

// Writes all of count bytes; false on failure. A write that takes nothing is a full disk
// (ENOSPC).
template <class Write> bool WriteFullyWith(const void *buffer, std::size_t count, Write write) {
    const char *p = static_cast<const char *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = write(p + done, count - done, static_cast<std::uint64_t>(done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// One read of what is there (up to count bytes), made again while interrupted: the number
// read, 0 at the end, -1 on failure.
ssize_t ReadSome(int fd, void *buffer, std::size_t count);
// The loops on a descriptor.
ssize_t ReadFully(int fd, void *buffer, std::size_t count);
ssize_t PreadFully(int fd, void *buffer, std::size_t count, std::uint64_t offset);
bool WriteFully(int fd, const void *buffer, std::size_t count);
bool PwriteFully(int fd, const void *buffer, std::size_t count, std::uint64_t offset);

} // namespace vantor

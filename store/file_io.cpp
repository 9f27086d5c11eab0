#include "store/file_io.h"

#include "base/io.h"
#include "store/paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantor {

namespace {

int heldDir = -1;
std::string heldPath;

std::string WithoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

// Whether path names a file directly in the held work directory.
bool InHeldDirectory(const std::string &path) {
    return heldDir >= 0 && DirectoryOf(path) == heldPath;
}

int OpenIn(int dir, const std::string &path, int flags, mode_t mode) {
    return ::openat(dir, TitleOf(path).c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

// A new file by the name mkstemp would choose, made by this open in dir.
int MakeTempIn(int dir, const std::string &dirPath, const std::string &prefix, std::string *path) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 generator{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += alphabet[generator() % (sizeof alphabet - 1)];
        std::string candidate = JoinPath(dirPath, name);
        int fd = OpenIn(dir, candidate, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd >= 0) {
            *path = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

// A path in the held work directory is reached through its descriptor; the calls below
// are the system's own, so that a FileIo over this one sees each call once.
int FileIo::Open(const std::string &path, int flags, mode_t mode) {
    if (InHeldDirectory(path))
        return OpenIn(heldDir, path, flags, mode);
    return ::open(path.c_str(), flags | O_CLOEXEC, mode);
}
int FileIo::Close(int fd) { return ::close(fd); }
ssize_t FileIo::Read(int fd, void *buffer, size_t count) { return ::read(fd, buffer, count); }
ssize_t FileIo::PRead(int fd, void *buffer, size_t count, std::uint64_t offset) {
    return ::pread(fd, buffer, count, static_cast<off_t>(offset));
}
ssize_t FileIo::Write(int fd, const void *buffer, size_t count) {
    return ::write(fd, buffer, count);
}
ssize_t FileIo::PWrite(int fd, const void *buffer, size_t count, std::uint64_t offset) {
    return ::pwrite(fd, buffer, count, static_cast<off_t>(offset));
}

ssize_t FileIo::CopyRange(int in, std::uint64_t *inOffset, int out, std::uint64_t *outOffset,
                          size_t count) {
    off_t offset = static_cast<off_t>(*inOffset);
    off_t target = static_cast<off_t>(*outOffset);
    ssize_t n = ::copy_file_range(in, &offset, out, &target, count, 0);
    if (n >= 0) {
        *inOffset = static_cast<std::uint64_t>(offset);
        *outOffset = static_cast<std::uint64_t>(target);
        return n;
    }
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
        errno != EBADF)
        return -1;
    // Not supported between these files: copy through a buffer.
    static std::vector<char> buffer(1 << 20);
    size_t piece = count < buffer.size() ? count : buffer.size();
    ssize_t got = PRead(in, buffer.data(), piece, *inOffset);
    if (got <= 0)
        return got;
    if (!PWriteAll(out, buffer.data(), static_cast<size_t>(got), *outOffset))
        return -1;
    *inOffset += static_cast<std::uint64_t>(got);
    *outOffset += static_cast<std::uint64_t>(got);
    return got;
}

int FileIo::Fsync(int fd) { return ::fsync(fd); }
int FileIo::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileIo::Rename(const std::string &from, const std::string &to) {
    if (InHeldDirectory(from) && InHeldDirectory(to))
        return ::renameat(heldDir, TitleOf(from).c_str(), heldDir, TitleOf(to).c_str());
    return ::rename(from.c_str(), to.c_str());
}
int FileIo::Link(const std::string &from, const std::string &to) {
    return ::link(from.c_str(), to.c_str());
}
int FileIo::Unlink(const std::string &path) {
    if (InHeldDirectory(path))
        return ::unlinkat(heldDir, TitleOf(path).c_str(), 0);
    return ::unlink(path.c_str());
}

std::string FileIo::MakeTemp(const std::string &dir, const std::string &prefix) {
    std::string path;
    int fd = MakeTempFile(dir, prefix, &path);
    if (fd < 0)
        return std::string();
    Close(fd);
    return path;
}

int FileIo::MakeTempFile(const std::string &dir, const std::string &prefix, std::string *path) {
    if (heldDir >= 0 && WithoutTrailingSlash(dir) == heldPath)
        return MakeTempIn(heldDir, heldPath, prefix, path);
    std::string pattern = dir.empty() ? prefix : (dir.back() == '/' ? dir : dir + "/") + prefix;
    pattern += "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        *path = name.data();
    return fd;
}

int FileIo::OpenAt(int dir, const std::string &path, int flags, mode_t mode) {
    return OpenIn(dir, path, flags, mode);
}
int FileIo::RenameAt(int dir, const std::string &from, const std::string &to) {
    return ::renameat(dir, TitleOf(from).c_str(), dir, TitleOf(to).c_str());
}
int FileIo::UnlinkAt(int dir, const std::string &path) {
    return ::unlinkat(dir, TitleOf(path).c_str(), 0);
}
int FileIo::StatAt(int dir, const std::string &path, struct stat *st) {
    return ::fstatat(dir, TitleOf(path).c_str(), st, AT_SYMLINK_NOFOLLOW);
}
int FileIo::Fstat(int fd, struct stat *st) { return ::fstat(fd, st); }
int FileIo::MakeTempFileAt(int dir, const std::string &dirPath, const std::string &prefix,
                           std::string *path) {
    return MakeTempIn(dir, dirPath, prefix, path);
}

bool HoldWorkDirectory(const std::string &dir) {
    ReleaseWorkDirectory();
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        ::close(fd);
        return false;
    }
    heldDir = fd;
    heldPath = WithoutTrailingSlash(dir);
    return true;
}

void ReleaseWorkDirectory() {
    if (heldDir >= 0)
        ::close(heldDir);
    heldDir = -1;
    heldPath.clear();
}

int HeldWorkDirectory() { return heldDir; }

namespace {
FileIo plainIo;
FileIo *currentIo = &plainIo;
} // namespace

FileIo &Io() { return *currentIo; }
void SetFileIo(FileIo *io) { currentIo = io ? io : &plainIo; }

int OpenNewWorkFile(const std::string &path, int flags) {
    Io().Unlink(path);
    return Io().Open(path, flags | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
}

bool WriteAll(int fd, const void *buffer, size_t count) {
    return WriteFullyWith(buffer, count, [fd](const char *p, size_t n, std::uint64_t) {
        return Io().Write(fd, p, n);
    });
}

bool PWriteAll(int fd, const void *buffer, size_t count, std::uint64_t offset) {
    return WriteFullyWith(buffer, count, [fd, offset](const char *p, size_t n, std::uint64_t done) {
        return Io().PWrite(fd, p, n, offset + done);
    });
}

ssize_t PReadFull(int fd, void *buffer, size_t count, std::uint64_t offset) {
    return ReadFullyWith(buffer, count, [fd, offset](char *p, size_t n, std::uint64_t done) {
        return Io().PRead(fd, p, n, offset + done);
    });
}

namespace {

// A stretch that moves by other than whole pages: the kernel's copy of it (copy_file_range)
// takes half as long again as a copy through a buffer small enough to stay in the cache
// (measured on a 4.3 GB file one byte out of place).
bool CopyThroughBuffer(int in, std::uint64_t offset, std::uint64_t length, int out,
                       std::uint64_t *outOffset) {
    static std::vector<char> buffer(64 * 1024);
    while (length > 0) {
        size_t piece = length < buffer.size() ? static_cast<size_t>(length) : buffer.size();
        ssize_t got = PReadFull(in, buffer.data(), piece, offset);
        if (got < 0)
            return false;
        if (got == 0) {
            errno = ENODATA;
            return false;
        }
        if (!PWriteAll(out, buffer.data(), static_cast<size_t>(got), *outOffset))
            return false;
        offset += static_cast<std::uint64_t>(got);
        *outOffset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace

bool CopyBytes(int in, std::uint64_t offset, std::uint64_t length, int out,
               std::uint64_t *outOffset) {
    constexpr std::uint64_t kPage = 4096;
    if ((offset - *outOffset) % kPage != 0)
        return CopyThroughBuffer(in, offset, length, out, outOffset);
    while (length > 0) {
        size_t piece =
            length > (std::uint64_t{1} << 30) ? (size_t{1} << 30) : static_cast<size_t>(length);
        ssize_t n =
            RetryInterrupted([&] { return Io().CopyRange(in, &offset, out, outOffset, piece); });
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENODATA;
            return false;
        }
        length -= static_cast<std::uint64_t>(n);
    }
    return true;
}

bool PutBack(int copy, std::uint64_t size, int fd) {
    std::uint64_t at = 0;
    return ::ftruncate(fd, 0) == 0 && CopyBytes(copy, 0, size, fd, &at) && Io().Fsync(fd) == 0;
}

void SyncDirectory(const std::string &dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace vantor

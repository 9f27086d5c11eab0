// The store reaches files only through FileIo, so that a test can make a write fail, fill the
// disk or refuse a rename and then check that nothing was lost.
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace vantor {

class FileIo {
  public:
    virtual ~FileIo() = default;
    // Each returns what the POSIX call returns and leaves errno set on failure.
    virtual int Open(const std::string &path, int flags, mode_t mode = 0666);
    virtual int Close(int fd);
    virtual ssize_t Read(int fd, void *buffer, size_t count);
    virtual ssize_t PRead(int fd, void *buffer, size_t count, std::uint64_t offset);
    virtual ssize_t Write(int fd, const void *buffer, size_t count);
    virtual ssize_t PWrite(int fd, const void *buffer, size_t count, std::uint64_t offset);
    // Copies up to count bytes from `in` at *inOffset to `out` at *outOffset (in the kernel
    // where it can); advances both offsets. 0 means the source ended.
    virtual ssize_t CopyRange(int in, std::uint64_t *inOffset, int out, std::uint64_t *outOffset,
                              size_t count);
    virtual int Fsync(int fd);
    virtual int Fchmod(int fd, mode_t mode);
    virtual int Rename(const std::string &from, const std::string &to);
    virtual int Link(const std::string &from, const std::string &to);
    virtual int Unlink(const std::string &path);
    // A new empty file with a unique name in dir beginning with prefix (mkstemp); returns
    // its path, or empty with errno set.
    virtual std::string MakeTemp(const std::string &dir, const std::string &prefix);
    // The same, keeping the new file open for writing: returns the descriptor (or -1).
    virtual int MakeTempFile(const std::string &dir, const std::string &prefix, std::string *path);

    // The same calls within a directory held open as `dir`: only the last part of each path
    // is used, looked up in that directory, and a link there is never followed.
    virtual int OpenAt(int dir, const std::string &path, int flags, mode_t mode = 0666);
    virtual int RenameAt(int dir, const std::string &from, const std::string &to);
    virtual int UnlinkAt(int dir, const std::string &path);
    // lstat of the name in dir.
    virtual int StatAt(int dir, const std::string &path, struct stat *st);
    virtual int Fstat(int fd, struct stat *st);
    // A new empty file made by this open (O_EXCL) in dir, whose name is dirPath: its
    // descriptor (read and write), and its path in *path; -1 with errno set.
    virtual int MakeTempFileAt(int dir, const std::string &dirPath, const std::string &prefix,
                               std::string *path);
};

// The FileIo in use; the plain POSIX one unless a test set another.
FileIo &Io();
// nullptr puts the plain one back.
void SetFileIo(FileIo *io);

// The work directory, checked once (a directory of this user's, closed to others, not a link)
// and then held open: every work file in it is made and reached through that descriptor, so
// a directory put in its place afterwards is never written. False (nothing held) when dir is
// not such a directory.
bool HoldWorkDirectory(const std::string &dir);
void ReleaseWorkDirectory();
// The descriptor of the held work directory, or -1.
int HeldWorkDirectory();

// Opens a work file of this instance anew and empty: whatever had the name is removed first,
// and the file is made by this open (O_EXCL), so it is never reached through a link or a
// file that someone else put there. -1 with errno set when that fails.
int OpenNewWorkFile(const std::string &path, int flags);

// Writes all of buffer (retrying short writes); false with errno set on failure.
bool WriteAll(int fd, const void *buffer, size_t count);
bool PWriteAll(int fd, const void *buffer, size_t count, std::uint64_t offset);
// Reads up to count bytes at offset (retrying short reads); -1 with errno on failure.
ssize_t PReadFull(int fd, void *buffer, size_t count, std::uint64_t offset);
// Copies length bytes of `in` from offset to out at *outOffset (advanced); false with errno
// set (ENODATA when the source ended early).
bool CopyBytes(int in, std::uint64_t offset, std::uint64_t length, int out,
               std::uint64_t *outOffset);
// Puts the `size` bytes of `copy` back into `fd` from offset 0, flushed to disk (a file
// written in place after its copy was taken).
bool PutBack(int copy, std::uint64_t size, int fd);
// Flushes a directory's entries (a rename or a new file in it); "" is the current one.
void SyncDirectory(const std::string &dir);

} // namespace vantor

// A fresh work directory with the store on the headless platform, for tests that call the
// store directly; and a FileIo that fails on purpose.
#pragma once

#include "app/app.h"
#include "app/store_messages.h"
#include "platform/headless/headless_platform.h"
#include "store/block_buffer.h"
#include "store/file_io.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "view/view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vantor {

// Fails writes on purpose: the Nth write-like call (Write, PWrite, CopyRange) from now on,
// or every byte beyond a budget (a disk that fills), or every write into the Nth file made
// by MakeTempFile, or one of the other steps of a save; and reads of chosen files.
class FaultyIo : public FileIo {
  public:
    int failWriteNumber = 0;   // 1 = the first write from now on; 0 = none
    int failWritesFrom = 0;    // every write from this one on fails (a dying disk); 0 = none
    long long byteBudget = -1; // bytes that still fit on the disk; -1 = no limit
    int failNewFileNumber = 0; // 1 = the first new file from now on; 0 = none
    int error = ENOSPC;
    bool failFsync = false, failRename = false, failTemp = false, failChmod = false;
    std::string refuseNewFilesIn; // a directory where no new file may be made (EACCES)
    // Writes into files whose path this accepts fail (files opened while this FileIo is set).
    std::function<bool(const std::string &)> failWritesTo;
    // Reads of the files this accepts fail with EIO (a disk or share that does not answer).
    std::function<bool(int fd)> failReadsOf;
    int writes = 0, newFiles = 0;

    ssize_t PRead(int fd, void *b, size_t n, std::uint64_t at) override {
        if (failReadsOf && failReadsOf(fd))
            return errno = EIO, -1;
        return FileIo::PRead(fd, b, n, at);
    }

    ssize_t Write(int fd, const void *b, size_t n) override {
        if (!Allow(fd, n))
            return -1;
        return FileIo::Write(fd, b, n);
    }
    ssize_t PWrite(int fd, const void *b, size_t n, std::uint64_t at) override {
        if (!Allow(fd, n))
            return -1;
        return FileIo::PWrite(fd, b, n, at);
    }
    int MakeTempFile(const std::string &dir, const std::string &prefix,
                     std::string *path) override {
        if (failTemp || (!refuseNewFilesIn.empty() && dir == refuseNewFilesIn))
            return errno = EACCES, -1;
        int fd = FileIo::MakeTempFile(dir, prefix, path);
        if (fd >= 0 && ++newFiles == failNewFileNumber)
            failingFds_.push_back(fd);
        if (fd >= 0)
            paths_[fd] = *path;
        return fd;
    }
    int MakeTempFileAt(int dir, const std::string &dirPath, const std::string &prefix,
                       std::string *path) override {
        if (failTemp || (!refuseNewFilesIn.empty() && dirPath == refuseNewFilesIn))
            return errno = EACCES, -1;
        int fd = FileIo::MakeTempFileAt(dir, dirPath, prefix, path);
        if (fd >= 0 && ++newFiles == failNewFileNumber)
            failingFds_.push_back(fd);
        if (fd >= 0)
            paths_[fd] = *path;
        return fd;
    }
    int Open(const std::string &path, int flags, mode_t mode = 0666) override {
        int fd = FileIo::Open(path, flags, mode);
        if (fd >= 0)
            paths_[fd] = path;
        return fd;
    }
    int Close(int fd) override {
        failingFds_.erase(std::remove(failingFds_.begin(), failingFds_.end(), fd),
                          failingFds_.end());
        paths_.erase(fd);
        return FileIo::Close(fd);
    }
    ssize_t CopyRange(int in, std::uint64_t *inAt, int out, std::uint64_t *outAt,
                      size_t n) override {
        if (!Allow(out, n))
            return -1;
        return FileIo::CopyRange(in, inAt, out, outAt, n);
    }
    int Fsync(int fd) override {
        if (failFsync)
            return errno = EIO, -1;
        return FileIo::Fsync(fd);
    }
    int Fchmod(int fd, mode_t mode) override {
        if (failChmod)
            return errno = EPERM, -1;
        return FileIo::Fchmod(fd, mode);
    }
    int Rename(const std::string &a, const std::string &b) override {
        if (failRename)
            return errno = EXDEV, -1;
        return FileIo::Rename(a, b);
    }
    int RenameAt(int dir, const std::string &a, const std::string &b) override {
        if (failRename)
            return errno = EXDEV, -1;
        return FileIo::RenameAt(dir, a, b);
    }
    std::string MakeTemp(const std::string &dir, const std::string &prefix) override {
        if (failTemp || (!refuseNewFilesIn.empty() && dir == refuseNewFilesIn))
            return errno = EACCES, std::string();
        return FileIo::MakeTemp(dir, prefix);
    }

  private:
    // A write of n bytes may go ahead; a budget shrinks n to what fits (the caller
    // retries the rest, which then fails).
    bool Allow(int fd, size_t &n) {
        ++writes;
        auto path = paths_.find(fd);
        if (std::find(failingFds_.begin(), failingFds_.end(), fd) != failingFds_.end() ||
            (failWritesTo && path != paths_.end() && failWritesTo(path->second))) {
            errno = error;
            return false;
        }
        if ((failWriteNumber > 0 && writes == failWriteNumber) ||
            (failWritesFrom > 0 && writes >= failWritesFrom)) {
            errno = error;
            return false;
        }
        if (byteBudget >= 0) {
            if (byteBudget == 0) {
                errno = ENOSPC;
                return false;
            }
            if (static_cast<long long>(n) > byteBudget)
                n = static_cast<size_t>(byteBudget);
            byteBudget -= static_cast<long long>(n);
        }
        return true;
    }
    std::vector<int> failingFds_;
    std::map<int, std::string> paths_;
};

// A status as a failed check shows it.
inline void PrintTo(const Status &s, std::ostream *os) {
    *os << (s.ok() ? "ok"
                   : "failed " + std::to_string(static_cast<int>(s.What)) + " " + s.Path + ": " +
                         s.Reason);
}

// The status is a failure, and the words the user is told of it (by `message`) hold `text`.
inline ::testing::AssertionResult
FailedSaying(const Status &s, StoreMessage (*message)(const Status &), const std::string &text) {
    if (s.ok())
        return ::testing::AssertionFailure() << "it worked";
    std::string told = message(s).Text;
    if (told.find(text) == std::string::npos)
        return ::testing::AssertionFailure() << "told \"" << told << "\", not \"" << text << "\"";
    return ::testing::AssertionSuccess();
}

// The working copy's path, or empty when it was not written.
inline std::string SavedWorkingCopy() {
    std::string path;
    return SaveWorkingCopy(&path).ok() ? path : std::string();
}

class StoreTest : public ::testing::Test {
  public:
    static std::string ReadFileForTest(const std::string &path) { return ReadFile(path); }

  protected:
    void SetUp() override;
    void TearDown() override;

    std::string Write(const std::string &name, const std::string &content) const;
    static std::string ReadFile(const std::string &path);
    std::string Path(const std::string &name) const;
    // Writes the file and loads it; returns its path.
    std::string LoadText(const std::string &content, const std::string &name = "part.nc");
    void LoadPath(const std::string &path);
    std::string Row(RowIndex row);
    std::vector<std::string> Rows();
    std::string Types(); // the type letter of every row
    void SetRow(RowIndex row, const std::string &text);
    // Names in the directory (the temporary files a save may leave).
    std::vector<std::string> DirectoryNames() const;
    // Names in the work directory (segment files, the change file), sorted.
    static std::vector<std::string> WorkFileNames();
    // Takes the notices the store kept: one for each text given, in order, each holding its
    // text in the words the user is told.
    static void ExpectNotices(const std::vector<std::string> &texts);

    HeadlessPlatform ui;
    std::string dir;
    FaultyIo faulty;
    PendingTextSource viewPendingText = nullptr;
};

// Makes the row the pending row with text typed into it, as the view's edit buffer holds it
// (until the fixture's TearDown).
void TypePendingRow(RowIndex row, const std::string &text);

std::string CorpusPath(const std::string &name);
std::vector<std::string> CorpusFiles();

} // namespace vantor

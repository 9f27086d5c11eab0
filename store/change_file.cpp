// The change file's appends, buffered in memory.
#include "store/change_file_internal.h"

#include "store/file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantor::store_detail {

bool ChangeFile::AppendPastBuffer(const char *record, size_t n) {
    if (used_ + n > bytes_.size() && !Flush())
        return false;
    if (n > bytes_.size()) {
        if (!PWriteAll(fd_, record, n, end_))
            return false;
    } else {
        std::memcpy(bytes_.data() + used_, record, n);
        used_ += n;
    }
    end_ += n;
    return true;
}

bool ChangeFile::WriteBuffered() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    if (!PWriteAll(fd_, bytes_.data(), used_, end_ - used_))
        return false;
    used_ = 0;
    return true;
}

bool ChangeFile::Open(const std::string &path, bool empty) {
    if (fd_ >= 0)
        Io().Close(fd_);
    Discard();
    // Emptied, it is made anew, never through a link; not emptied, it goes on where it ended
    // (the undo history points into it).
    fd_ = empty ? OpenNewWorkFile(path, O_RDWR)
                : Io().Open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    end_ = 0;
    struct stat st;
    if (fd_ >= 0 && !empty && ::fstat(fd_, &st) == 0)
        end_ = static_cast<std::uint64_t>(st.st_size);
    return fd_ >= 0;
}

void ChangeFile::Close() {
    if (fd_ >= 0)
        Io().Close(fd_);
    fd_ = -1;
    end_ = 0;
}

} // namespace vantor::store_detail

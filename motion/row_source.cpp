#include "motion/motion.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/io.h"

namespace vantor {

StringRowSource StringRowSource::FromText(std::string_view text) {
    std::vector<std::string> rows;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view row = text.substr(0, end);
        if (!row.empty() && row.back() == '\r')
            row.remove_suffix(1);
        rows.emplace_back(row);
        if (end == text.npos)
            break;
        text.remove_prefix(end + 1);
    }
    return StringRowSource(std::move(rows));
}

bool StringRowSource::NextRow(std::string_view &row) {
    if (next_ >= rows_.size())
        return false;
    row = rows_[next_++];
    return true;
}

namespace {
constexpr size_t kFileBuffer = 1 << 20;
}

FileRowSource::~FileRowSource() {
    if (fd_ >= 0)
        ::close(fd_);
}

Status FileRowSource::Open(const std::string &path) {
    path_ = path;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return Status::FromErrno(Status::Kind::Open, path, errno);
    buffer_.resize(kFileBuffer);
    return Status::Ok();
}

bool FileRowSource::Fill() {
    if (eof_ || !failure_.ok())
        return false;
    // Keep the unread bytes at the front of the buffer.
    size_t left = end_ - begin_;
    if (begin_ > 0 && left > 0)
        std::copy(buffer_.begin() + long(begin_), buffer_.begin() + long(end_), buffer_.begin());
    bufferOffset_ += begin_;
    begin_ = 0;
    end_ = left;
    if (end_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2); // a row longer than the buffer
    ssize_t got =
        RetryInterrupted([&] { return ::read(fd_, buffer_.data() + end_, buffer_.size() - end_); });
    if (got < 0) {
        failure_ = Status::FromErrno(Status::Kind::Read, path_, errno);
        return false;
    }
    if (got == 0) {
        eof_ = true;
        return false;
    }
    end_ += size_t(got);
    return true;
}

bool FileRowSource::NextRow(std::string_view &row) {
    if (fd_ < 0)
        return false;
    for (;;) {
        const char *start = buffer_.data() + begin_;
        const void *nl = std::memchr(start, '\n', end_ - begin_);
        if (nl || (eof_ && end_ > begin_)) {
            size_t len = nl ? size_t(static_cast<const char *>(nl) - start) : end_ - begin_;
            size_t used = nl ? len + 1 : len;
            row = std::string_view(start, len);
            if (!row.empty() && row.back() == '\r')
                row.remove_suffix(1);
            begin_ += used;
            offset_ += used;
            return true;
        }
        if (!Fill() && !(eof_ && end_ > begin_))
            return false;
    }
}

std::unique_ptr<RowSource> FileRowSource::OpenProgram(int number) {
    if (number < 0 || number > 99999999)
        return nullptr;
    size_t slash = path_.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", number);
    for (const char *letter : {"O", "o"})
        for (const char *ext : {"", ".nc", ".NC", ".txt", ".TXT"}) {
            std::string candidate = dir + letter + digits + ext;
            struct stat st {};
            if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || candidate == path_)
                continue;
            auto file = std::make_unique<FileRowSource>();
            if (file->Open(candidate).ok())
                return file;
        }
    return nullptr;
}

void FileRowSource::Seek(uint64_t mark) {
    if (fd_ < 0)
        return;
    if (mark >= bufferOffset_ && mark <= bufferOffset_ + end_) {
        begin_ = size_t(mark - bufferOffset_);
        offset_ = mark;
        return;
    }
    if (::lseek(fd_, off_t(mark), SEEK_SET) < 0) {
        failure_ = Status::FromErrno(Status::Kind::Read, path_, errno);
        return;
    }
    bufferOffset_ = mark;
    offset_ = mark;
    begin_ = end_ = 0;
    eof_ = false;
}

} // namespace vantor

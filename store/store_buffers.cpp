// Reading and writing files in large pieces for the store: scanning rows, appending text.
#include "store/file_io.h"
#include "store/store_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vantor::store_detail {

ByteWindow::ByteWindow(int fd, std::uint64_t size, size_t capacity)
    : fd_(fd), size_(size), buffer_(capacity) {}

bool ByteWindow::Load(std::uint64_t pos) {
    if (pos >= start_ && pos < start_ + length_)
        return true;
    if (pos >= size_ || fd_ < 0)
        return false;
    // Near what the window held (rows read in order, now and then a step back): a large
    // piece. Far from it (a changed row met out of order in the change file) a row's worth:
    // the rest of a large piece would be thrown away by the next row.
    std::uint64_t reach = buffer_.size();
    bool near = length_ == 0 || (pos + reach > start_ && pos < start_ + length_ + reach);
    size_t want = near ? buffer_.size() : std::min(buffer_.size(), kSmallPiece);
    if (want > size_ - pos)
        want = static_cast<size_t>(size_ - pos);
    ssize_t got = PReadFull(fd_, buffer_.data(), want, pos);
    if (got <= 0) {
        failed_ = true;
        error_ = got < 0 ? errno : ENODATA;
        length_ = 0;
        return false;
    }
    start_ = pos;
    length_ = static_cast<size_t>(got);
    return true;
}

std::uint64_t ByteWindow::FindSeparator(std::uint64_t from, bool nulSeparates) {
    while (from < size_) {
        if (!Load(from))
            return size_;
        const char *base = buffer_.data() + (from - start_);
        size_t n = length_ - static_cast<size_t>(from - start_);
        const void *lf = std::memchr(base, '\n', n);
        if (nulSeparates) {
            size_t limit = lf ? static_cast<size_t>(static_cast<const char *>(lf) - base) : n;
            if (const void *nul = std::memchr(base, 0, limit))
                lf = nul;
        }
        if (lf)
            return from + static_cast<std::uint64_t>(static_cast<const char *>(lf) - base);
        from += n;
    }
    return size_;
}

int ByteWindow::ByteAt(std::uint64_t pos) {
    if (!Load(pos))
        return -1;
    return static_cast<unsigned char>(buffer_[static_cast<size_t>(pos - start_)]);
}

RowExtent ScanRow(ByteWindow &file, std::uint64_t offset, bool loadedFile) {
    RowExtent r;
    if (offset > file.Size())
        offset = file.Size();
    std::uint64_t sep = file.FindSeparator(offset, loadedFile);
    if (sep >= file.Size()) {
        r.TextEnd = r.End = file.Size();
        return r;
    }
    r.HasSeparator = true;
    r.End = sep + 1;
    r.TextEnd = sep;
    if (loadedFile && sep > offset && file.ByteAt(sep) == '\n' && file.ByteAt(sep - 1) == '\r')
        r.TextEnd = sep - 1;
    return r;
}

OutBuffer::OutBuffer(int fd, std::uint64_t position, size_t capacity)
    : fd_(fd), position_(position), buffer_(capacity) {}

void OutBuffer::Append(const char *data, size_t n) {
    while (n > 0 && !failed_) {
        if (used_ == buffer_.size() && !Flush())
            return;
        size_t room = buffer_.size() - used_;
        size_t piece = n < room ? n : room;
        std::memcpy(buffer_.data() + used_, data, piece);
        used_ += piece;
        data += piece;
        n -= piece;
    }
}

void OutBuffer::CopyFrom(int in, std::uint64_t offset, std::uint64_t length) {
    if (failed_ || !Flush())
        return;
    if (!CopyBytes(in, offset, length, fd_, &position_))
        Fail(errno);
}

bool OutBuffer::Flush() {
    if (failed_)
        return false;
    if (used_ == 0)
        return true;
    if (fd_ < 0 || !PWriteAll(fd_, buffer_.data(), used_, position_)) {
        Fail(fd_ < 0 ? EBADF : errno);
        return false;
    }
    position_ += used_;
    used_ = 0;
    return true;
}

const char *KeptLineEnd(int code, size_t *length) {
    switch (code) {
    case kKeptLf:
        *length = 1;
        return "\n";
    case kKeptCrLf:
        *length = 2;
        return "\r\n";
    case kKeptNul:
        *length = 1;
        return "\0";
    default:
        *length = 0;
        return nullptr;
    }
}

bool CopyRowTextToChangeFile(const IndexEntry &entry, std::uint64_t skip, IndexEntry *made,
                             ByteWindow &loaded, ByteWindow &change, OutBuffer &out,
                             bool keepLineEnd) {
    made->Offset = out.Position();
    made->Type = 'C';
    if (entry.Type != 'B') {
        ByteWindow &file = entry.Type == 'O' ? loaded : change;
        RowExtent r = ScanRow(file, entry.Offset, entry.Type == 'O');
        // A record that keeps a line end: its text ends at the NUL before the code.
        char code = 0;
        size_t codeLength = 0;
        if (entry.Type == 'C' && r.TextEnd >= entry.Offset + 2 && file.ByteAt(r.TextEnd - 2) == 0 &&
            KeptLineEnd(file.ByteAt(r.TextEnd - 1), &codeLength)) {
            code = static_cast<char>(file.ByteAt(r.TextEnd - 1));
            r.TextEnd -= 2;
        } else if (entry.Type == 'O' && r.HasSeparator) {
            code = file.ByteAt(r.End - 1) == 0 ? kKeptNul
                                               : (r.End - r.TextEnd == 2 ? kKeptCrLf : kKeptLf);
        }
        std::uint64_t from = entry.Offset + skip;
        if (from < r.TextEnd)
            file.ForEachPiece(from, r.TextEnd, [&](const char *p, size_t n) {
                // Text of the change file never holds a line end of its own.
                out.Append(p, n);
            });
        if (file.failed()) {
            errno = file.error();
            return false;
        }
        // A record's kept line end always goes with its text; a loaded row's when asked.
        if (code != 0 && (keepLineEnd || entry.Type == 'C')) {
            const char kept[2] = {'\0', code};
            out.Append(kept, 2);
        }
    }
    out.Append("\n", 1);
    return !out.failed();
}

} // namespace vantor::store_detail

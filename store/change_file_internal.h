// The change file: every changed row's text is appended to it as a record (FORMATS.md), and it
// only grows while a file stays loaded (change_file.cpp).
#pragma once

#include "store/entry_window_internal.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vantor::store_detail {

// Records appended and not yet written are the bytes [End() - used_, End()). Records are whole
// there, so the change file on disk always ends at the end of a record.
class ChangeFile {
  public:
    int Fd() const { return fd_; }
    // Where the next record goes: past the records buffered too.
    std::uint64_t End() const { return end_; }
    // The file was written up to end past End() by other means (nothing was buffered then).
    void GrewTo(std::uint64_t end) { end_ = end; }
    // Opens the file at path, emptied (made anew) or going on where it ended; false (errno
    // set) when it cannot be opened.
    bool Open(const std::string &path, bool empty);
    // Closes it; what is buffered for it goes.
    void Close();
    // Forgets the buffered records and what was read ahead.
    void Discard() {
        used_ = 0;
        ahead_.Reset();
    }
    // Appends one record; false (errno set) when the buffer is full and cannot be written.
    bool Append(const char *record, size_t n) {
        if (used_ + n > bytes_.size())
            return AppendPastBuffer(record, n);
        std::memcpy(bytes_.data() + used_, record, n);
        used_ += n;
        end_ += n;
        return true;
    }
    // Writes the buffered records; false (errno set, they stay buffered) when that fails.
    bool Flush() { return used_ == 0 || WriteBuffered(); }
    // Up to `want` bytes of the record text at offset, from the file or from the records not
    // yet written; *got says how many.
    const char *Bytes(std::uint64_t offset, size_t want, size_t *got) {
        std::uint64_t onDisk = end_ - used_;
        if (offset < onDisk)
            return ahead_.Get(fd_, offset, want, onDisk, got);
        std::uint64_t at = offset - onDisk;
        *got = at >= used_ ? 0 : std::min<size_t>(want, used_ - at);
        return bytes_.data() + (at >= used_ ? 0 : at);
    }

  private:
    bool AppendPastBuffer(const char *record, size_t n);
    bool WriteBuffered();
    int fd_ = -1;
    std::uint64_t end_ = 0;
    std::vector<char> bytes_ = std::vector<char>(64 * 1024);
    size_t used_ = 0;
    ReadAhead ahead_;
};

} // namespace vantor::store_detail

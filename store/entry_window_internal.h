// Rows read and written in order cost no file access each: the entries of a stretch of one
// segment are kept in memory (EntryWindow), and the text of rows is read ahead in large pieces
// (ReadAhead) (entry_window.cpp).
#pragma once

#include "store/file_io.h"
#include "store/line_store.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantor::store_detail {

// The entries of a stretch of one segment (all of it for a segment still described by the
// loaded file). Entries changed here and not yet in the file lie in [dirtyBegin_, dirtyEnd_);
// they are written back before the window moves on, and bulk reads and writes of the segment
// see them. Positions are entries from the start of the segment.
class EntryWindow {
  public:
    EntryWindow();
    // The segment it belongs to; -1 when it holds nothing.
    int SegmentIndex() const { return segmentIndex_; }
    bool Dirty() const { return dirtyEnd_ > dirtyBegin_; }
    // Notes a single-entry access of row: whether it follows the one before in ascending
    // order, one after another or a few apart.
    bool NoteRow(RowIndex row) {
        bool inOrder = row > previousRow_ && row - previousRow_ <= kInOrderStep;
        previousRow_ = row;
        return inOrder;
    }
    void ForgetPreviousRow() { previousRow_ = -2; }
    // The slot of entry `at` of segment k when the window holds it, or nullptr.
    unsigned char *Slot(int k, RowIndex at) {
        if (segmentIndex_ == k && at >= begin_ && at < begin_ + count_)
            return &bytes_[static_cast<size_t>(at - begin_) * kEntryBytes];
        return nullptr;
    }
    // Takes in the entries around `at` of segment k (the window's changes go first) and gives
    // the slot of `at`; nullptr when they could not be had so.
    unsigned char *Load(int k, RowIndex at, bool inOrder);
    // The slot was just written: when it is the window's, its entry counts as changed. False
    // when it is not the window's (a held scattered entry).
    bool MarkChanged(const unsigned char *slot) {
        if (slot < bytes_.data() || slot >= bytes_.data() + bytes_.size())
            return false;
        RowIndex at = begin_ + static_cast<RowIndex>((slot - bytes_.data()) / kEntryBytes);
        if (!Dirty())
            dirtyBegin_ = at, dirtyEnd_ = at + 1;
        else
            dirtyBegin_ = std::min(dirtyBegin_, at), dirtyEnd_ = std::max(dirtyEnd_, at + 1);
        return true;
    }
    // Writes the changed entries back to the segment file (opened for it when another segment
    // is the open one); they stay changed when it fails. The records they point at go first,
    // so an entry on disk never points past the change file on disk.
    bool Flush();
    // Empties the window, writing its changes back first when `keep`. Changes that cannot be
    // written back keep the window: its entries are the store's, served from memory (nothing
    // is lost, so nothing is said; the next edit that needs the disk is refused and says so).
    void Drop(bool keep);
    // The window is about to hold other entries: a few changed entries of a segment file are
    // held among the scattered ones (a write each would cost more), more are written back.
    void MoveOn();
    // Copies what the window holds of segment k's entries [first, first + count) to or from
    // `bytes` (toWindow: the bytes were just written to the file and replace the window's).
    void Overlap(int k, RowIndex first, RowIndex count, unsigned char *bytes, bool toWindow);

  private:
    static constexpr int kEntryBytes = 8;
    // A row met out of order costs one entry read, as without the window; rows met in
    // ascending order after it bring in this many entries at a time.
    static constexpr RowIndex kEntriesAhead = 2048;
    // Rows this far apart in ascending order still count as read in order.
    static constexpr RowIndex kInOrderStep = 512;
    int segmentIndex_ = -1;
    RowIndex begin_ = 0, count_ = 0;
    RowIndex dirtyBegin_ = 0, dirtyEnd_ = 0;
    RowIndex previousRow_ = -2; // the row of the last single-entry access
    std::vector<unsigned char> bytes_;
};

// Reads ahead in one file for rows whose text is read in file order. The bytes it holds
// never change while the file stays open: the loaded file is only read, and the change file
// only grows (its window never reaches past what is on disk).
class ReadAhead {
  public:
    explicit ReadAhead(size_t capacity = 64 * 1024) : bytes_(capacity) {}
    void Reset() { fd_ = -1, start_ = 0, length_ = 0, toEnd_ = false; }
    // Up to `want` bytes of fd from offset, none at or past `limit`; *got says how many.
    const char *Get(int fd, std::uint64_t offset, size_t want, std::uint64_t limit, size_t *got) {
        if (fd != fd_)
            Reset(), fd_ = fd;
        if (offset >= limit) {
            *got = 0;
            return bytes_.data();
        }
        if (want > limit - offset)
            want = static_cast<size_t>(limit - offset);
        std::uint64_t end = start_ + length_;
        bool inside = offset >= start_ &&
                      (offset + want <= end || (toEnd_ && limit == limit_ && offset <= end));
        if (!inside) {
            // Just past what it holds: rows in order, so read a large piece.
            bool inOrder = length_ > 0 && offset >= start_ && offset <= end + kSmallRead;
            size_t size = inOrder ? std::max(bytes_.size(), want) : want;
            if (size > limit - offset)
                size = static_cast<size_t>(limit - offset);
            ssize_t n = PReadFull(fd, bytes_.data(), size, offset);
            start_ = offset;
            length_ = n < 0 ? 0 : static_cast<size_t>(n);
            limit_ = limit;
            toEnd_ = n >= 0 && (static_cast<size_t>(n) < size || offset + length_ == limit);
            if (n < 0)
                Reset();
            end = start_ + length_;
        }
        if (offset < start_ || offset >= end) {
            *got = 0;
            return bytes_.data();
        }
        *got = std::min<size_t>(want, static_cast<size_t>(end - offset));
        return bytes_.data() + (offset - start_);
    }

  private:
    static constexpr size_t kSmallRead = 512; // a gap that still counts as reading in order
    std::vector<char> bytes_;
    int fd_ = -1;
    std::uint64_t start_ = 0, limit_ = 0;
    size_t length_ = 0;
    bool toEnd_ = false; // the file (or its limit) ends at start_ + length_
};

} // namespace vantor::store_detail

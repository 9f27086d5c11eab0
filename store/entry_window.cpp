// The entries of a stretch of one segment, kept in memory for rows read and written in order.
#include "store/entry_window_internal.h"

#include "store/file_io.h"
#include "store/journal.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace vantor::store_detail {

EntryWindow::EntryWindow() : bytes_(static_cast<size_t>(kMaxSegmentRows) * kEntrySize) {
    static_assert(kEntryBytes == kEntrySize);
}

bool EntryWindow::Flush() {
    if (!Dirty())
        return true;
    if (!FlushChangeFile())
        return false;
    Segment &s = MutableStore.Segments[segmentIndex_];
    if (s.InFile) {
        // A segment described by the loaded file changed: the window holds all of it, and
        // it goes into a file of its own.
        if (!GiveSegmentAFile(segmentIndex_, bytes_.data(), count_))
            return false;
        dirtyBegin_ = dirtyEnd_ = 0;
        return true;
    }
    if (JournalNames(s.Name)) {
        // The journal on disk counts on the file as it is: the changes go to a copy.
        if (!CopySegmentOnWrite(segmentIndex_, dirtyBegin_, dirtyEnd_ - dirtyBegin_,
                                &bytes_[static_cast<size_t>(dirtyBegin_ - begin_) * kEntrySize]))
            return false;
        dirtyBegin_ = dirtyEnd_ = 0;
        return true;
    }
    int fd = s.IsOpen ? s.Handle : Io().Open(JoinPath(Store.WorkDir, s.Name), O_RDWR);
    if (fd < 0)
        return false;
    bool ok = PWriteAll(fd, &bytes_[static_cast<size_t>(dirtyBegin_ - begin_) * kEntrySize],
                        static_cast<size_t>(dirtyEnd_ - dirtyBegin_) * kEntrySize,
                        static_cast<std::uint64_t>(dirtyBegin_) * kEntrySize);
    int error = errno;
    if (!s.IsOpen)
        Io().Close(fd);
    errno = error;
    if (ok) {
        dirtyBegin_ = dirtyEnd_ = 0;
        JournalFileWritten(s.Name);
    }
    return ok;
}

void EntryWindow::Drop(bool keep) {
    if (keep && Dirty() && !Flush())
        return;
    segmentIndex_ = -1;
    begin_ = count_ = 0;
    dirtyBegin_ = dirtyEnd_ = 0;
}

void EntryWindow::MoveOn() {
    if (Dirty() && dirtyEnd_ - dirtyBegin_ <= 2 && !Store.Segments[segmentIndex_].InFile) {
        for (RowIndex at = dirtyBegin_; at < dirtyEnd_; ++at) {
            const unsigned char *e = &bytes_[static_cast<size_t>(at - begin_) * kEntrySize];
            RowIndex row = Store.Segments[segmentIndex_].FirstRow + at;
            if (!HoldEntry(segmentIndex_, row, e) &&
                !(FlushChangeFile() && FlushHeldEntries() && HoldEntry(segmentIndex_, row, e)))
                break;
            dirtyBegin_ = at + 1;
        }
        if (dirtyBegin_ >= dirtyEnd_)
            dirtyBegin_ = dirtyEnd_ = 0;
    }
    Drop(true);
}

void EntryWindow::Overlap(int k, RowIndex first, RowIndex count, unsigned char *bytes,
                          bool toWindow) {
    if (segmentIndex_ != k)
        return;
    RowIndex from = std::max(first, begin_), to = std::min(first + count, begin_ + count_);
    if (from >= to)
        return;
    unsigned char *inWindow = &bytes_[static_cast<size_t>(from - begin_) * kEntrySize];
    unsigned char *inBytes = bytes + static_cast<size_t>(from - first) * kEntrySize;
    size_t n = static_cast<size_t>(to - from) * kEntrySize;
    if (toWindow)
        std::memcpy(inWindow, inBytes, n);
    else
        std::memcpy(inBytes, inWindow, n);
}

unsigned char *EntryWindow::Load(int k, RowIndex at, bool inOrder) {
    const Segment &s = Store.Segments[k];
    RowIndex rows = SegmentRows(k);
    if (at >= rows || (!s.InFile && !s.IsOpen))
        return nullptr;
    // The window's changed entries reach their file (or the held ones) before it takes other
    // rows; while that fails they stay, and this row is read past the window.
    MoveOn();
    if (Dirty())
        return nullptr;
    // A segment described by the file is found all at once; from a file, a row met out of
    // order costs one entry read, rows in order bring in many.
    RowIndex begin = s.InFile ? 0 : at;
    RowIndex end = s.InFile ? rows : std::min<RowIndex>(rows, at + (inOrder ? kEntriesAhead : 1));
    dirtyBegin_ = dirtyEnd_ = 0;
    if (!ReadSegmentEntries(k, begin, end - begin, bytes_.data())) {
        segmentIndex_ = -1;
        begin_ = count_ = 0;
        return nullptr;
    }
    segmentIndex_ = k;
    begin_ = begin;
    count_ = end - begin;
    RowIndex low, high;
    TakeHeldEntries(k, s.FirstRow + begin, end - begin, bytes_.data(), &low, &high);
    if (low <= high) {
        dirtyBegin_ = low - s.FirstRow;
        dirtyEnd_ = high - s.FirstRow + 1;
    }
    return &bytes_[static_cast<size_t>(at - begin) * kEntrySize];
}

} // namespace vantor::store_detail

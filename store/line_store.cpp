// Rows of the store: index entries in segments, changed text in the change file.
#include "store/line_store.h"

#include "store/paths.h"
#include "platform/platform.h"
#include "store/file_io.h"
#include "store/store_internal.h"
#include "store/undo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>

namespace vantor {

StoreState Store;

using namespace store_detail;

namespace {

void SyncSegmentCount() { Store.SegmentCount = static_cast<int>(Store.Segments.size()); }

// Held scattered entries go to their slots before anything reads or writes many entries or
// moves rows; when that fails they are given up (the user is told once).
void SettleHeldEntries() {
    if (HoldsEntries() && !FlushHeldEntries()) {
        ReportWorkFileError(IndexFilePath(), errno);
        DropHeldEntries();
    }
}

// A row met out of order costs one entry read, as without the window; rows met in
// ascending order after it bring in this many entries at a time.
constexpr RowIndex kEntriesAhead = 2048;
// Rows this far apart in ascending order still count as read in order.
constexpr RowIndex kInOrderStep = 512;

// The entries of a stretch of one segment (all of it for a segment still described by the
// loaded file), so that rows read and written in order cost no file access each. Entries
// changed here and not yet in the index file lie in [DirtyBegin, DirtyEnd); they are written
// back before the window moves on, and bulk reads and writes of the segment see them.
// Positions are entries from the start of the segment.
struct EntryWindow {
    int SegmentIndex = -1; // the segment it belongs to; -1 when it holds nothing
    RowIndex Begin = 0, Count = 0;
    RowIndex DirtyBegin = 0, DirtyEnd = 0;
    RowIndex PreviousRow = -2; // the row of the last single-entry access
    std::vector<unsigned char> Bytes;
    EntryWindow();
    bool Dirty() const { return DirtyEnd > DirtyBegin; }
};
EntryWindow::EntryWindow() : Bytes(static_cast<size_t>(kMaxSegmentRows) * kEntrySize) {}
EntryWindow entryWindow;

// Writes the changed entries back to the index file; they stay changed when it fails.
bool FlushEntryWindow() {
    EntryWindow& w = entryWindow;
    if (!w.Dirty())
        return true;
    if (!PatchSegmentEntries(w.SegmentIndex, w.DirtyBegin, w.DirtyEnd - w.DirtyBegin,
                             &w.Bytes[static_cast<size_t>(w.DirtyBegin - w.Begin) * kEntrySize]))
        return false;
    w.DirtyBegin = w.DirtyEnd = 0;
    return true;
}

// Empties the window, writing its changes back first when `keep` (a failure is reported once).
void DropEntryWindow(bool keep) {
    EntryWindow& w = entryWindow;
    if (keep && w.Dirty() && !FlushEntryWindow())
        ReportWorkFileError(IndexFilePath(), errno);
    w.SegmentIndex = -1;
    w.Begin = w.Count = 0;
    w.DirtyBegin = w.DirtyEnd = 0;
}

// The window is about to hold other entries: a few changed entries of a slot are held among
// the scattered ones (a write each would cost more), more are written back.
void MoveOnFromWindow() {
    EntryWindow& w = entryWindow;
    if (w.Dirty() && w.DirtyEnd - w.DirtyBegin <= 2 && Store.Segments[w.SegmentIndex].Slot >= 0) {
        for (RowIndex at = w.DirtyBegin; at < w.DirtyEnd; ++at) {
            const unsigned char* e = &w.Bytes[static_cast<size_t>(at - w.Begin) * kEntrySize];
            RowIndex row = Store.Segments[w.SegmentIndex].FirstRow + at;
            if (!HoldEntry(w.SegmentIndex, row, e) && !(FlushHeldEntries() && HoldEntry(w.SegmentIndex, row, e)))
                break;
            w.DirtyBegin = at + 1;
        }
        if (w.DirtyBegin >= w.DirtyEnd)
            w.DirtyBegin = w.DirtyEnd = 0;
    }
    DropEntryWindow(true);
}

// Copies what the window holds of segment k's entries [first, first + count) to or from
// `bytes` (toWindow: the bytes were just written to the file and replace the window's).
void OverlapWithWindow(int k, RowIndex first, RowIndex count, unsigned char* bytes, bool toWindow) {
    const EntryWindow& w = entryWindow;
    if (w.SegmentIndex != k)
        return;
    RowIndex from = std::max(first, w.Begin), to = std::min(first + count, w.Begin + w.Count);
    if (from >= to)
        return;
    unsigned char* inWindow = &entryWindow.Bytes[static_cast<size_t>(from - w.Begin) * kEntrySize];
    unsigned char* inBytes = bytes + static_cast<size_t>(from - first) * kEntrySize;
    size_t n = static_cast<size_t>(to - from) * kEntrySize;
    if (toWindow)
        std::memcpy(inWindow, inBytes, n);
    else
        std::memcpy(inBytes, inWindow, n);
}

// Reads ahead in one file for rows whose text is read in file order. The bytes it holds
// never change while the file stays open: the loaded file is only read, and the change file
// only grows (its window never reaches past what is on disk).
class ReadAhead {
  public:
    explicit ReadAhead(size_t capacity) : bytes_(capacity) {}
    void Reset() { fd_ = -1, start_ = 0, length_ = 0, toEnd_ = false; }
    // Up to `want` bytes of fd from offset, none at or past `limit`; *got says how many.
    const char* Get(int fd, std::uint64_t offset, size_t want, std::uint64_t limit, size_t* got) {
        if (fd != fd_)
            Reset(), fd_ = fd;
        if (offset >= limit) {
            *got = 0;
            return bytes_.data();
        }
        if (want > limit - offset)
            want = static_cast<size_t>(limit - offset);
        std::uint64_t end = start_ + length_;
        bool inside = offset >= start_ && (offset + want <= end || (toEnd_ && limit == limit_ && offset <= end));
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

constexpr size_t kReadAheadBytes = 64 * 1024;
ReadAhead loadedAhead(kReadAheadBytes), changeAhead(kReadAheadBytes);

// Records appended to the change file and not yet written: the bytes
// [ChangeEnd - used, ChangeEnd). Records are whole here, so the change file on disk always
// ends at the end of a record.
struct ChangeAppends {
    std::vector<char> Bytes = std::vector<char>(64 * 1024);
    size_t Used = 0;
};
ChangeAppends changeAppends;

std::uint64_t ChangeOnDisk() { return Store.ChangeEnd - changeAppends.Used; }

void DiscardChangeBuffers() {
    changeAppends.Used = 0;
    changeAhead.Reset();
}

// Appends one record; false (errno set) when the buffer is full and cannot be written.
bool AppendChangeRecord(const char* record, size_t n) {
    ChangeAppends& a = changeAppends;
    if (a.Used + n > a.Bytes.size() && !FlushChangeFile())
        return false;
    if (n > a.Bytes.size()) {
        if (!PWriteAll(Store.ChangeFd, record, n, Store.ChangeEnd))
            return false;
    } else {
        std::memcpy(a.Bytes.data() + a.Used, record, n);
        a.Used += n;
    }
    Store.ChangeEnd += n;
    return true;
}

int SegmentOf(RowIndex row) {
    auto& segs = Store.Segments;
    auto it = std::upper_bound(segs.begin(), segs.end(), row,
                               [](RowIndex r, const Segment& s) { return r < s.FirstRow; });
    int k = static_cast<int>(it - segs.begin()) - 1;
    return k < 0 ? 0 : k;
}

// The segment gets `data` as its whole content: written to a free slot of the index file
// that then takes the place of its old one.
bool ReplaceSegmentFile(int k, const unsigned char* data, size_t size) {
    DropEntryWindow(true);
    bool ok = StoreSegmentEntries(k, data, static_cast<RowIndex>(size / kEntrySize));
    if (!ok)
        ReportWorkFileError(IndexFilePath(), errno);
    return ok;
}

void ShiftLaterSegments(int after, RowIndex delta) {
    for (int k = after + 1; k < Store.SegmentCount; ++k)
        Store.Segments[k].FirstRow += delta;
}

void RemoveSegment(int k) {
    SettleHeldEntries(); // they are held by segment
    RowIndex count = SegmentRows(k);
    DropEntryWindow(true); // the window's segment may move down one
    FreeSegmentSlot(Store.Segments[k]);
    Store.Segments.erase(Store.Segments.begin() + k);
    SyncSegmentCount();
    ShiftLaterSegments(k - 1, -count);
    Store.LastRow -= count;
    Store.CurrentSegment = 0;
}

// Replaces the entries [from, from + removeCount) of segment k by insertCount blank entries.
// A segment that would grow beyond kMaxSegmentRows is split into segments of
// kRowsPerLoadSegment; one that becomes empty is removed (unless it is the only one).
void RebuildSegment(int k, RowIndex from, RowIndex removeCount, RowIndex insertCount) {
    RowIndex old = SegmentRows(k);
    from = std::clamp<RowIndex>(from, 0, old);
    removeCount = std::clamp<RowIndex>(removeCount, 0, old - from);
    std::int64_t total = std::int64_t{old} - removeCount + insertCount;
    RowIndex delta = insertCount - removeCount;
    SettleHeldEntries(); // rows move
    if (total == 0 && Store.SegmentCount > 1) {
        RemoveSegment(k);
        return;
    }
    std::vector<unsigned char> oldEntries(static_cast<size_t>(old) * kEntrySize);
    ReadEntries(Store.Segments[k].FirstRow, old, oldEntries.data());

    unsigned char blank[kEntrySize];
    EncodeEntry(0, 'B', blank);
    auto entryAt = [&](std::int64_t i) -> const unsigned char* {
        if (i < from)
            return &oldEntries[static_cast<size_t>(i) * kEntrySize];
        if (i < std::int64_t{from} + insertCount)
            return blank;
        return &oldEntries[static_cast<size_t>(i - insertCount + removeCount) * kEntrySize];
    };
    std::int64_t chunk = total <= kMaxSegmentRows ? total : kRowsPerLoadSegment;
    std::vector<unsigned char> data;
    RowIndex first = Store.Segments[k].FirstRow;
    int made = 0;
    for (std::int64_t begin = 0; begin < total || (total == 0 && made == 0); begin += chunk) {
        std::int64_t end = std::min(total, begin + chunk);
        data.clear();
        for (std::int64_t i = begin; i < end; ++i)
            data.insert(data.end(), entryAt(i), entryAt(i) + kEntrySize);
        int target = k + made;
        if (made > 0) {
            Segment fresh;
            fresh.FirstRow = first + static_cast<RowIndex>(begin);
            Store.Segments.insert(Store.Segments.begin() + target, fresh);
            SyncSegmentCount();
        }
        ReplaceSegmentFile(target, data.data(), data.size());
        ++made;
        if (total == 0)
            break;
    }
    ShiftLaterSegments(k + made - 1, delta);
    Store.LastRow += delta;
}

// Appends the text of the row of entry `e` from byte `from` on, whole and byte for byte, to
// the change file; `made` receives the entry of the copy. False (reported) when it failed.
bool CopyRowTail(const IndexEntry& e, std::uint64_t from, IndexEntry* made) {
    if (!FlushChangeFile()) {
        ReportWorkFileError(ChangeFilePath(), errno);
        return false;
    }
    ByteWindow loaded(Store.LoadedFd, 0, 4096), change(Store.ChangeFd, Store.ChangeEnd, 4096);
    struct stat st;
    if (Store.LoadedFd >= 0 && ::fstat(Store.LoadedFd, &st) == 0)
        loaded.SetSize(static_cast<std::uint64_t>(st.st_size));
    OutBuffer out(Store.ChangeFd, Store.ChangeEnd, 4096);
    if (!CopyRowTextToChangeFile(e, from, made, loaded, change, out) || !out.Flush()) {
        ReportWorkFileError(ChangeFilePath(), out.failed() ? out.error() : errno);
        return false;
    }
    Store.ChangeEnd = out.Position();
    return true;
}

void MarkRowChanged(RowIndex row) {
    IndexEntry e = ReadEntry(row);
    if (e.Type == 'C')
        return;
    IndexEntry made;
    QuietRowChange quiet; // the row's text stays as it was
    if (CopyRowTail(e, 0, &made))
        WriteEntry(row, made);
}

// A segment still described by the loaded file is about to change: the entries that the
// window holds (all of the segment) go into a slot of their own.
bool GiveWindowASlot() {
    EntryWindow& w = entryWindow;
    if (Store.Segments[w.SegmentIndex].Slot >= 0)
        return true;
    if (StoreSegmentEntries(w.SegmentIndex, w.Bytes.data(), w.Count))
        return true;
    ReportWorkFileError(IndexFilePath(), errno);
    return false;
}

// The slot of row's entry in memory: in the window, loading the window when it does not hold
// it (and none of the held scattered entries is the row's). For a write (forWrite) the
// segment has a slot once this returns. nullptr when the entry cannot be had.
unsigned char* EntrySlot(RowIndex row, bool forWrite = false) {
    std::int64_t pos = LocateRow(row);
    int k = Store.CurrentSegment;
    Segment& s = Store.Segments[k];
    EntryWindow& w = entryWindow;
    RowIndex at = static_cast<RowIndex>(pos / kEntrySize);
    // Rows met in ascending order, one after another or a few apart.
    bool inOrder = row > w.PreviousRow && row - w.PreviousRow <= kInOrderStep;
    w.PreviousRow = row;
    if (w.SegmentIndex == k && at >= w.Begin && at < w.Begin + w.Count) {
        if (forWrite && !GiveWindowASlot())
            return nullptr;
        return &w.Bytes[static_cast<size_t>(at - w.Begin) * kEntrySize];
    }
    if (unsigned char* held = HeldEntry(k, row))
        return held;
    RowIndex rows = SegmentRows(k);
    if (at >= rows)
        return nullptr;
    MoveOnFromWindow();
    // A segment described by the file is found all at once; from a slot, a row met out of
    // order costs one entry read, rows in order bring in many.
    RowIndex begin = s.Slot < 0 ? 0 : at;
    RowIndex end = s.Slot < 0 ? rows : std::min<RowIndex>(rows, at + (inOrder ? kEntriesAhead : 1));
    if (!ReadSegmentEntries(k, begin, end - begin, w.Bytes.data()))
        return nullptr;
    w.SegmentIndex = k;
    w.Begin = begin;
    w.Count = end - begin;
    w.DirtyBegin = w.DirtyEnd = 0;
    RowIndex low, high;
    TakeHeldEntries(k, s.FirstRow + begin, end - begin, w.Bytes.data(), &low, &high);
    if (low <= high) {
        w.DirtyBegin = low - s.FirstRow;
        w.DirtyEnd = high - s.FirstRow + 1;
    }
    if (forWrite && !GiveWindowASlot())
        return nullptr;
    return &w.Bytes[static_cast<size_t>(at - begin) * kEntrySize];
}

// Up to `want` bytes of the text behind an 'O' or 'C' entry, from its file or from the
// records not yet written; *got says how many.
const char* TextBytes(const IndexEntry& e, size_t want, size_t* got) {
    if (e.Type == 'O')
        return loadedAhead.Get(Store.LoadedFd, e.Offset, want, UINT64_MAX, got);
    std::uint64_t onDisk = ChangeOnDisk();
    if (e.Offset < onDisk)
        return changeAhead.Get(Store.ChangeFd, e.Offset, want, onDisk, got);
    std::uint64_t at = e.Offset - onDisk;
    *got = at >= changeAppends.Used ? 0 : std::min<size_t>(want, changeAppends.Used - at);
    return changeAppends.Bytes.data() + (at >= changeAppends.Used ? 0 : at);
}

// Whether the row is a changed row whose record is exactly `record` (text and LF).
bool ChangedRowHolds(RowIndex row, const char* record, size_t n) {
    if (row > Store.LastRow || Store.ChangeFd < 0)
        return false;
    IndexEntry e = ReadEntry(row);
    if (e.Type != 'C')
        return false;
    size_t got = 0;
    const char* bytes = TextBytes(e, n, &got);
    return got == n && std::memcmp(bytes, record, n) == 0;
}

// LineBuffer is cleared and filled for every row read, and a search or an NC pass reads every
// row: the library's memset and memcpy do this several times faster than the inline string
// instructions the compiler makes of them for buffers of this size on some processors.
[[gnu::noipa]] void ClearBytes(char* to, size_t n) { std::memset(to, 0, n); }
[[gnu::noipa]] void CopyBytes(char* to, const char* from, size_t n) { std::memcpy(to, from, n); }

// The text of an entry as ReadRow shows it: at most `limit` characters.
void ReadEntryText(const IndexEntry& e) {
    bool loaded = e.Type == 'O';
    int fd = loaded ? Store.LoadedFd : Store.ChangeFd;
    if (fd < 0) {
        Store.LineEnded = true;
        return;
    }
    size_t limit = loaded ? kMaxReadLength : kLineBufferSize - 1;
    size_t n;
    const char* bytes = TextBytes(e, limit + 2, &n);
    const char* lf = static_cast<const char*>(std::memchr(bytes, '\n', n));
    const char* nul = loaded ? static_cast<const char*>(std::memchr(bytes, 0, n)) : nullptr;
    const char* sep = lf && nul ? std::min(lf, nul) : (lf ? lf : nul);
    size_t length;
    if (sep) {
        length = static_cast<size_t>(sep - bytes);
        if (loaded && sep == lf && length > 0 && bytes[length - 1] == '\r')
            --length;
        Store.LineEnded = true;
    } else {
        length = n;
        Store.LineEnded = n == 0 || n > limit;
    }
    if (length > limit) {
        Store.RowOverlong = true;
        length = limit;
    }
    CopyBytes(Store.LineBuffer, bytes, length);
    Store.LineBuffer[length] = '\0';
}

} // namespace

// ---- shared with the other parts of the store ------------------------------------------
namespace store_detail {

RowIndex SegmentRows(int k) {
    RowIndex next = k + 1 < Store.SegmentCount ? Store.Segments[k + 1].FirstRow : Store.LastRow + 1;
    return next - Store.Segments[k].FirstRow;
}

IndexEntry ReadEntry(RowIndex row) {
    if (row < 0 || row > Store.LastRow)
        return IndexEntry{};
    const unsigned char* slot = EntrySlot(row);
    return slot ? DecodeEntry(slot) : IndexEntry{};
}

bool WriteEntry(RowIndex row, const IndexEntry& e) {
    unsigned char bytes[kEntrySize];
    EncodeEntry(e.Offset, e.Type, bytes);
    unsigned char* slot = row >= 0 && row <= Store.LastRow ? EntrySlot(row, true) : nullptr;
    if (!slot)
        return WriteEntries(row, 1, bytes);
    if (HistoryRecords())
        RecordEntriesWritten(row, 1, slot, bytes);
    std::memcpy(slot, bytes, kEntrySize);
    EntryWindow& w = entryWindow;
    if (slot < w.Bytes.data() || slot >= w.Bytes.data() + w.Bytes.size())
        return true; // a held scattered entry
    RowIndex at = w.Begin + static_cast<RowIndex>((slot - w.Bytes.data()) / kEntrySize);
    if (!w.Dirty())
        w.DirtyBegin = at, w.DirtyEnd = at + 1;
    else
        w.DirtyBegin = std::min(w.DirtyBegin, at), w.DirtyEnd = std::max(w.DirtyEnd, at + 1);
    return true;
}

bool FlushChangeFile() {
    ChangeAppends& a = changeAppends;
    if (a.Used == 0)
        return true;
    if (Store.ChangeFd < 0) {
        errno = EBADF;
        return false;
    }
    if (!PWriteAll(Store.ChangeFd, a.Bytes.data(), a.Used, ChangeOnDisk()))
        return false;
    a.Used = 0;
    return true;
}

bool FlushStoreBuffers() { return FlushChangeFile() && FlushEntryWindow() && FlushHeldEntries(); }

void ReadEntries(RowIndex first, RowIndex count, unsigned char* out) {
    std::memset(out, 0, static_cast<size_t>(count) * kEntrySize);
    SettleHeldEntries();
    while (count > 0) {
        std::int64_t pos = LocateRow(first);
        int k = Store.CurrentSegment;
        RowIndex inSegment = std::min(count, SegmentRows(k) - (first - Store.Segments[k].FirstRow));
        if (inSegment <= 0)
            return;
        RowIndex at = static_cast<RowIndex>(pos / kEntrySize);
        ReadSegmentEntries(k, at, inSegment, out);
        OverlapWithWindow(k, at, inSegment, out, false);
        out += static_cast<size_t>(inSegment) * kEntrySize;
        first += inSegment;
        count -= inSegment;
    }
}

bool WriteEntries(RowIndex first, RowIndex count, const unsigned char* in) {
    std::vector<unsigned char> before;
    const RowIndex recordFirst = first, recordCount = count;
    const unsigned char* after = in;
    bool inStore = first >= 0 && count > 0 && std::int64_t{first} + count - 1 <= Store.LastRow;
    if (HistoryRecords() && inStore) {
        before.resize(static_cast<size_t>(count) * kEntrySize);
        ReadEntries(first, count, before.data());
    }
    SettleHeldEntries();
    while (count > 0) {
        std::int64_t pos = LocateRow(first);
        int k = Store.CurrentSegment;
        RowIndex inSegment = std::min(count, SegmentRows(k) - (first - Store.Segments[k].FirstRow));
        if (inSegment <= 0)
            return false;
        RowIndex at = static_cast<RowIndex>(pos / kEntrySize);
        if (!PatchSegmentEntries(k, at, inSegment, in)) {
            ReportWorkFileError(IndexFilePath(), errno);
            return false;
        }
        OverlapWithWindow(k, at, inSegment, const_cast<unsigned char*>(in), true);
        in += static_cast<size_t>(inSegment) * kEntrySize;
        first += inSegment;
        count -= inSegment;
    }
    if (!before.empty())
        RecordEntriesWritten(recordFirst, recordCount, before.data(), after);
    return true;
}

void AppendBlankRows(RowIndex n) {
    if (n <= 0)
        return;
    int last = Store.SegmentCount - 1;
    RowIndex count = SegmentRows(last);
    if (count + std::int64_t{n} > kMaxSegmentRows) {
        if (HistoryRecords())
            RecordRowsInserted(Store.LastRow + 1, n);
        RebuildSegment(last, count, 0, n);
        return;
    }
    SettleHeldEntries();
    std::vector<unsigned char> blanks(static_cast<size_t>(n) * kEntrySize);
    for (RowIndex i = 0; i < n; ++i)
        EncodeEntry(0, 'B', &blanks[static_cast<size_t>(i) * kEntrySize]);
    bool ok;
    if (Store.Segments[last].Slot < 0) {
        // The segment's rows found in the file, then the blank ones, go to a slot.
        std::vector<unsigned char> all(static_cast<size_t>(count) * kEntrySize);
        ReadEntries(Store.Segments[last].FirstRow, count, all.data());
        all.insert(all.end(), blanks.begin(), blanks.end());
        ok = StoreSegmentEntries(last, all.data(), count + n);
    } else {
        ok = PatchSegmentEntries(last, count, n, blanks.data());
    }
    if (!ok) {
        ReportWorkFileError(IndexFilePath(), errno);
        return;
    }
    if (HistoryRecords())
        RecordRowsInserted(Store.LastRow + 1, n);
    Store.LastRow += n;
}

void ForEachIndexPiece(const std::function<void(std::uint64_t, RowIndex)>& fileRows,
                       const std::function<void(const unsigned char*, RowIndex)>& entries) {
    constexpr RowIndex kPiece = 4096;
    std::vector<unsigned char> bytes(static_cast<size_t>(kPiece) * kEntrySize);
    // Segments described by the file that follow each other in it make one piece.
    std::uint64_t runOffset = 0, runEnd = 0;
    RowIndex runRows = 0;
    auto endRun = [&] {
        if (runRows > 0)
            fileRows(runOffset, runRows);
        runRows = 0;
    };
    for (int k = 0; k < Store.SegmentCount; ++k) {
        const Segment& s = Store.Segments[k];
        RowIndex rows = std::min<RowIndex>(SegmentRows(k), Store.LastRow + 1 - s.FirstRow);
        if (rows <= 0)
            continue;
        if (s.Slot < 0) {
            if (runRows == 0 || s.FileOffset != runEnd)
                endRun(), runOffset = s.FileOffset;
            runRows += rows;
            runEnd = s.FileEnd;
            continue;
        }
        endRun();
        for (RowIndex done = 0; done < rows;) {
            RowIndex n = std::min(kPiece, rows - done);
            ReadEntries(s.FirstRow + done, n, bytes.data());
            entries(bytes.data(), n);
            done += n;
        }
    }
    endRun();
}

std::string ChangeFilePath() {
    if (!Store.ChangeFilePath.empty())
        return Store.ChangeFilePath;
    return JoinPath(Store.WorkDir, Store.InstanceTag + "chng.txt");
}

bool OpenChangeFile(bool empty) {
    if (Store.ChangeFd >= 0 && !empty)
        return true;
    if (Store.ChangeFd >= 0)
        Io().Close(Store.ChangeFd);
    DiscardChangeBuffers();
    // Emptied, it is made anew, never through a link; not emptied, it goes on where it ended
    // (the undo history points into it).
    Store.ChangeFd = empty ? OpenNewWorkFile(ChangeFilePath(), O_RDWR)
                           : Io().Open(ChangeFilePath(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    Store.ChangeEnd = 0;
    struct stat st;
    if (Store.ChangeFd >= 0 && !empty && ::fstat(Store.ChangeFd, &st) == 0)
        Store.ChangeEnd = static_cast<std::uint64_t>(st.st_size);
    if (Store.ChangeFd < 0) {
        ReportWorkFileError(ChangeFilePath(), errno);
        return false;
    }
    return true;
}

void CloseStoreFiles() {
    // The files of a closed store are thrown away (or written over by the next load), so
    // what is buffered for them goes too.
    DiscardChangeBuffers();
    loadedAhead.Reset();
    if (Store.LoadedFd >= 0)
        Io().Close(Store.LoadedFd);
    if (Store.ChangeFd >= 0)
        Io().Close(Store.ChangeFd);
    Store.LoadedFd = Store.ChangeFd = -1;
    Store.ChangeEnd = 0;
    ResetStore();
    CloseIndexFile();
}

void ForgetLoadedReadAhead() {
    loadedAhead.Reset();
    ForgetFoundSegments();
}

void InsertEntryRows(RowIndex row, RowIndex n) {
    if (n <= 0 || row < 0)
        return;
    if (row > Store.LastRow) {
        AppendBlankRows(n);
        return;
    }
    if (HistoryRecords())
        RecordRowsInserted(row, n);
    int k = SegmentOf(row);
    RebuildSegment(k, row - Store.Segments[k].FirstRow, 0, n);
}

void RemoveEntryRows(RowIndex row, RowIndex n) {
    n = static_cast<RowIndex>(std::min<std::int64_t>(n, std::int64_t{Store.LastRow} + 1 - row));
    if (n <= 0 || row < 0)
        return;
    if (HistoryRecords())
        RecordRowsDeleted(row, n);
    int s1 = SegmentOf(row);
    int s2 = SegmentOf(row + n - 1);
    if (s1 == s2) {
        RebuildSegment(s1, row - Store.Segments[s1].FirstRow, n, 0);
    } else {
        // From the back, so that the indices of the segments still to do stay valid.
        RebuildSegment(s2, 0, row + n - Store.Segments[s2].FirstRow, 0);
        for (int k = s2 - 1; k > s1; --k)
            RemoveSegment(k);
        RowIndex from = row - Store.Segments[s1].FirstRow;
        RebuildSegment(s1, from, SegmentRows(s1) - from, 0);
    }
    if (Store.LastRow < 0)
        Store.LastRow = 0;
}

int SegmentOfRow(RowIndex row) { return SegmentOf(row); }

void ReportWorkFileError(const std::string& path, int error) {
    if (Store.WorkFileErrorShown)
        return;
    Store.WorkFileErrorShown = true;
    Plat().MessageBox("The work file " + path + " could not be written: " +
                          std::strerror(error) + ". Changes made now may not be kept.",
                      "System Error", MB_OK | MB_ICONSTOP);
}

} // namespace store_detail

// ---- the store's operations ---------------------------------------------------------------

void ResetStoreState() {
    ResetUndoState();
    CloseStoreFiles();
    Store = StoreState{};
}

std::int64_t LocateRow(RowIndex row) {
    int k = Store.CurrentSegment;
    bool inCurrent = k >= 0 && k < Store.SegmentCount && row >= Store.Segments[k].FirstRow &&
                     (k + 1 == Store.SegmentCount || row < Store.Segments[k + 1].FirstRow);
    if (!inCurrent)
        k = SegmentOf(row);
    if (k >= Store.SegmentCount)
        k = Store.SegmentCount - 1;
    Store.CurrentSegment = k;
    return std::int64_t{row - Store.Segments[k].FirstRow} * kEntrySize;
}

void ResetStore() {
    DropEntryWindow(false); // the entries are done with
    DropHeldEntries();
    entryWindow.PreviousRow = -2;
    // A new index is made: every slot of the index file is free again.
    ResetIndexFile();
    Store.Segments.assign(1, Segment{});
    Store.SegmentCount = 1;
    Store.CurrentSegment = 0;
}

void CloseStore() {
    // Open, Close and Exit end the history; a save or merge that reloads the file keeps it.
    if (!Undo.ReloadPending)
        EndUndoHistory();
    CloseStoreFiles();
    Store.FileOpen = 0;
    Store.LastRow = 0;
    Store.PendingRow = -1;
    Store.LastReadRow = -1;
}

int LineLength() { return static_cast<int>(strnlen(Store.LineBuffer, kLineBufferSize - 1)); }

void SetLineBuffer(const char* text) {
    std::memset(Store.LineBuffer, 0, kLineBufferSize);
    if (text)
        std::strncpy(Store.LineBuffer, text, kLineBufferSize - 1);
}

char ReadRow(RowIndex row) {
    Store.LineEnded = false;
    Store.RowOverlong = false;
    Store.LastReadRow = row;
    ClearBytes(Store.LineBuffer, kLineBufferSize);
    if (row < 0 || row > Store.LastRow) {
        Store.RowType = 'B';
        return Store.RowType;
    }
    IndexEntry e = ReadEntry(row);
    if (e.Type == 'B')
        Store.LineEnded = true;
    else
        ReadEntryText(e);
    if (Store.RowOverlong)
        std::memcpy(Store.OverlongShown, Store.LineBuffer, kLineBufferSize);
    Store.RowType = e.Type;
    return Store.RowType;
}

void WriteRow(RowIndex row) {
    if (row < 0)
        return;
    UndoStepScope step;
    // Writing back the start that ReadRow showed of an overlong row changes nothing: the
    // row keeps all of its text.
    if (Store.RowOverlong && row == Store.LastReadRow &&
        std::memcmp(Store.LineBuffer, Store.OverlongShown, kLineBufferSize) == 0)
        return;
    if (row > Store.LastRow)
        AppendBlankRows(row - Store.LastRow);
    if (!OpenChangeFile(false))
        return;
    size_t length = static_cast<size_t>(LineLength());
    if (const void* lf = std::memchr(Store.LineBuffer, '\n', length))
        length = static_cast<size_t>(static_cast<const char*>(lf) - Store.LineBuffer);
    char record[kLineBufferSize + 1];
    std::memcpy(record, Store.LineBuffer, length);
    record[length] = '\n';
    // A changed row written back with the text it holds (a row left pending after a join)
    // stays as it is: no new record, and no step that changes nothing.
    if (ChangedRowHolds(row, record, length + 1))
        return;
    std::uint64_t offset = Store.ChangeEnd;
    if (!AppendChangeRecord(record, length + 1)) {
        ReportWorkFileError(ChangeFilePath(), errno);
        return;
    }
    WriteEntry(row, IndexEntry{offset, 'C'});
}

bool RowIsEmpty(RowIndex row) {
    IndexEntry e = ReadEntry(row);
    if (e.Type == 'B')
        return true;
    int fd = e.Type == 'O' ? Store.LoadedFd : Store.ChangeFd;
    size_t n = 0;
    const char* bytes = fd < 0 ? nullptr : TextBytes(e, 2, &n);
    if (n == 0 || bytes[0] == '\n')
        return true;
    if (e.Type == 'O')
        return bytes[0] == '\0' || (n == 2 && bytes[0] == '\r' && bytes[1] == '\n');
    return false;
}

void InsertBlankRows(RowIndex row, RowIndex n) {
    if (n <= 0)
        return;
    UndoStepScope step;
    if (row < 0)
        row = 0;
    // At the final row the blank rows go after it while it is empty; a final row that holds
    // text moves down like any other row.
    if (row > Store.LastRow || (row == Store.LastRow && RowIsEmpty(row))) {
        AppendBlankRows(n);
        return;
    }
    InsertEntryRows(row, n);
}

void DeleteRows(RowIndex row, RowIndex n) {
    if (n <= 0 || row < 0 || row > Store.LastRow)
        return;
    UndoStepScope step;
    if (row == 0 && std::int64_t{n} >= std::int64_t{Store.LastRow} + 1) {
        n = Store.LastRow + 1;
        EnsureFinalRow(true); // one empty row remains
    }
    RemoveEntryRows(row, n);
    EnsureFinalRow(false);
    // The row before the range now stands next to rows it did not stand next to in the
    // file; as a changed row it shows so, and saving never takes it for part of a run.
    if (row >= 1 && Store.LastRow > 0)
        MarkRowChanged(row - 1);
}

void SplitRow(RowIndex row, int column) {
    UndoStepScope step;
    Store.Modified = 1;
    if (column <= 0) {
        InsertBlankRows(row, 1);
        return;
    }
    InsertBlankRows(row + 1, 1);
    ReadRow(row);
    if (Store.RowOverlong) {
        // The rest of an overlong row goes to the new row byte for byte.
        IndexEntry made;
        if (!CopyRowTail(ReadEntry(row), static_cast<std::uint64_t>(column), &made))
            return;
        WriteEntry(row + 1, made);
        Store.LineBuffer[column] = '\0';
        Store.RowOverlong = false;
        WriteRow(row);
        return;
    }
    if (LineLength() <= column)
        return;
    std::string rest(Store.LineBuffer + column);
    Store.LineBuffer[column] = '\0';
    WriteRow(row);
    SetLineBuffer(rest.c_str());
    WriteRow(row + 1);
}

bool JoinRows(RowIndex row) {
    if (row < 0 || row >= Store.LastRow)
        return false;
    UndoStepScope step;
    bool firstOverlong = Store.RowOverlong && Store.LastReadRow == row;
    std::string first(Store.LineBuffer);
    ReadRow(row + 1);
    bool secondOverlong = Store.RowOverlong;
    if (firstOverlong || secondOverlong || first.size() + LineLength() >= 251) {
        SetLineBuffer(first.c_str());
        Store.RowOverlong = firstOverlong;
        Store.LastReadRow = row;
        return false;
    }
    std::string joined = first + Store.LineBuffer;
    SetLineBuffer(joined.c_str());
    WriteRow(row);
    DeleteRows(row + 1, 1);
    Store.Modified = 1;
    SetLineBuffer(joined.c_str());
    Store.RowType = 'C';
    Store.RowOverlong = false;
    Store.LastReadRow = row;
    return true;
}

void EnsureFinalRow(bool force) {
    UndoStepScope step;
    if (force || !RowIsEmpty(Store.LastRow))
        AppendBlankRows(1);
}

void WritePendingRow(bool beforeCommand) {
    if (Store.PendingRow == -1)
        return;
    RowIndex row = Store.PendingRow;
    Store.PendingRow = -1;
    UndoStepScope step; // the typed row, and the new final row after it
    WriteRow(row);
    if (beforeCommand && row == Store.LastRow && LineLength() > 0)
        SplitRow(row, LineLength());
}

} // namespace vantor

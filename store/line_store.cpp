// Rows of the store: index entries in segments, changed text in the change file.
#include "store/line_store.h"

#include "store/file_io.h"
#include "store/journal.h"
#include "store/paths.h"
#include "store/store_internal.h"
#include "store/undo.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>

namespace vantor {

template <> StoreState OwnedState<StoreState, store_detail::Owner>::state_{};

using namespace store_detail;

namespace {

std::string SegmentPath(const Segment &s) { return JoinPath(Store.WorkDir, s.Name); }

// A row met out of order costs one entry read, as without the window; rows met in
// ascending order after it bring in this many entries at a time.
constexpr RowIndex kEntriesAhead = 2048;
// Rows this far apart in ascending order still count as read in order.
constexpr RowIndex kInOrderStep = 512;

// The entries of a stretch of one segment (all of it for a segment still described by the
// loaded file), so that rows read and written in order cost no file access each. Entries
// changed here and not yet in the file lie in [DirtyBegin, DirtyEnd); they are written back
// before the window moves on, and bulk reads and writes of the segment see them. Positions
// are entries from the start of the segment.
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

// Writes the changed entries back to the segment file (opened for it when another segment is
// the open one); they stay changed when it fails. The records they point at go first, so an
// entry on disk never points past the change file on disk.
bool FlushEntryWindow() {
    EntryWindow &w = entryWindow;
    if (!w.Dirty())
        return true;
    if (!FlushChangeFile())
        return false;
    Segment &s = MutableStore.Segments[w.SegmentIndex];
    if (s.InFile) {
        // A segment described by the loaded file changed: the window holds all of it, and
        // it goes into a file of its own.
        if (!GiveSegmentAFile(w.SegmentIndex, w.Bytes.data(), w.Count))
            return false;
        w.DirtyBegin = w.DirtyEnd = 0;
        return true;
    }
    int fd = s.IsOpen ? s.Handle : Io().Open(SegmentPath(s), O_RDWR);
    if (fd < 0)
        return false;
    bool ok = PWriteAll(fd, &w.Bytes[static_cast<size_t>(w.DirtyBegin - w.Begin) * kEntrySize],
                        static_cast<size_t>(w.DirtyEnd - w.DirtyBegin) * kEntrySize,
                        static_cast<std::uint64_t>(w.DirtyBegin) * kEntrySize);
    int error = errno;
    if (!s.IsOpen)
        Io().Close(fd);
    errno = error;
    if (ok) {
        w.DirtyBegin = w.DirtyEnd = 0;
        JournalFileWritten(s.Name);
    }
    return ok;
}

// Empties the window, writing its changes back first when `keep`. Changes that cannot be
// written back keep the window: its entries are the store's, served from memory (nothing is
// lost, so nothing is said; the next edit that needs the disk is refused and says so).
void DropEntryWindow(bool keep) {
    EntryWindow &w = entryWindow;
    if (keep && w.Dirty() && !FlushEntryWindow())
        return;
    w.SegmentIndex = -1;
    w.Begin = w.Count = 0;
    w.DirtyBegin = w.DirtyEnd = 0;
}

// The window is about to hold other entries: a few changed entries of a segment file are held
// among the scattered ones (a write each would cost more), more are written back.
void MoveOnFromWindow() {
    EntryWindow &w = entryWindow;
    if (w.Dirty() && w.DirtyEnd - w.DirtyBegin <= 2 && !Store.Segments[w.SegmentIndex].InFile) {
        for (RowIndex at = w.DirtyBegin; at < w.DirtyEnd; ++at) {
            const unsigned char *e = &w.Bytes[static_cast<size_t>(at - w.Begin) * kEntrySize];
            RowIndex row = Store.Segments[w.SegmentIndex].FirstRow + at;
            if (!HoldEntry(w.SegmentIndex, row, e) &&
                !(FlushChangeFile() && FlushHeldEntries() && HoldEntry(w.SegmentIndex, row, e)))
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
void OverlapWithWindow(int k, RowIndex first, RowIndex count, unsigned char *bytes, bool toWindow) {
    const EntryWindow &w = entryWindow;
    if (w.SegmentIndex != k)
        return;
    RowIndex from = std::max(first, w.Begin), to = std::min(first + count, w.Begin + w.Count);
    if (from >= to)
        return;
    unsigned char *inWindow = &entryWindow.Bytes[static_cast<size_t>(from - w.Begin) * kEntrySize];
    unsigned char *inBytes = bytes + static_cast<size_t>(from - first) * kEntrySize;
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
bool AppendChangeRecord(const char *record, size_t n) {
    ChangeAppends &a = changeAppends;
    if (a.Used + n > a.Bytes.size() && !FlushChangeFile())
        return false;
    if (n > a.Bytes.size()) {
        if (!PWriteAll(Store.ChangeFd, record, n, Store.ChangeEnd))
            return false;
    } else {
        std::memcpy(a.Bytes.data() + a.Used, record, n);
        a.Used += n;
    }
    MutableStore.ChangeEnd += n;
    return true;
}

void CloseSegmentFile(Segment &s) {
    if (s.IsOpen)
        Io().Close(s.Handle);
    s.IsOpen = false;
    s.Handle = -1;
}

// Gives the segment a file name in WorkDir (the file is made empty by mkstemp).
bool NameSegment(Segment &s) {
    if (!s.Name.empty())
        return true;
    std::string path = Io().MakeTemp(Store.WorkDir, Store.InstanceTag);
    if (path.empty()) {
        ReportWorkFileError(JoinPath(Store.WorkDir, Store.InstanceTag + "XXXXXX"), errno);
        return false;
    }
    s.Name = TitleOf(path);
    return true;
}

// At most this many segment files are open (Store.OpenSegments): moving between a few
// segments (two on the screen, a block copied from one to another, edits all over the file)
// costs no closing and opening of files each time.
constexpr size_t kOpenSegments = 32;

void NoteSegmentUsed(int k) {
    std::vector<int> &open = MutableStore.OpenSegments;
    auto it = std::find(open.begin(), open.end(), k);
    if (it == open.begin())
        return;
    if (it != open.end())
        open.erase(it);
    open.insert(open.begin(), k);
}

// Opens the segment's file (a segment described by the loaded file has none); the file used
// longest ago is closed when too many are open.
bool OpenSegment(int k) {
    Segment &s = MutableStore.Segments[k];
    if (s.IsOpen) {
        NoteSegmentUsed(k);
        return true;
    }
    if (s.InFile)
        return false;
    if (Store.OpenSegments.size() >= kOpenSegments) {
        int oldest = MutableStore.OpenSegments.back();
        if (entryWindow.SegmentIndex == oldest)
            DropEntryWindow(true);
        if (!(entryWindow.SegmentIndex == oldest && entryWindow.Dirty())) {
            CloseSegmentFile(MutableStore.Segments[oldest]);
            MutableStore.OpenSegments.pop_back();
        }
    }
    if (!NameSegment(s))
        return false;
    int fd = Io().Open(SegmentPath(s), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (fd < 0) {
        ReportWorkFileError(SegmentPath(s), errno);
        return false;
    }
    s.Handle = fd;
    s.IsOpen = true;
    NoteSegmentUsed(k);
    return true;
}

// The slot of row's entry in memory: in the window, loading the window when it does not hold
// it (and none of the held scattered entries is the row's); nullptr when the entry cannot be
// had that way (the window's changes could not be written back).
unsigned char *EntrySlot(RowIndex row) {
    const RowLocation found = LocateRow(row);
    const int k = found.Segment;
    const std::int64_t pos = found.Offset;
    OpenSegment(k);
    Segment &s = MutableStore.Segments[k];
    EntryWindow &w = entryWindow;
    RowIndex at = static_cast<RowIndex>(pos / kEntrySize);
    // Rows met in ascending order, one after another or a few apart.
    bool inOrder = row > w.PreviousRow && row - w.PreviousRow <= kInOrderStep;
    w.PreviousRow = row;
    if (w.SegmentIndex == k && at >= w.Begin && at < w.Begin + w.Count)
        return &w.Bytes[static_cast<size_t>(at - w.Begin) * kEntrySize];
    if (unsigned char *held = HeldEntry(k, row))
        return held;
    RowIndex rows = SegmentRows(k);
    if (at >= rows || (!s.InFile && !s.IsOpen))
        return nullptr;
    // The window's changed entries reach their file (or the held ones) before it takes other
    // rows; while that fails they stay, and this row is read past the window.
    MoveOnFromWindow();
    if (w.Dirty())
        return nullptr;
    // A segment described by the file is found all at once; from a file, a row met out of
    // order costs one entry read, rows in order bring in many.
    RowIndex begin = s.InFile ? 0 : at;
    RowIndex end = s.InFile ? rows : std::min<RowIndex>(rows, at + (inOrder ? kEntriesAhead : 1));
    w.DirtyBegin = w.DirtyEnd = 0;
    if (!ReadSegmentEntries(k, begin, end - begin, w.Bytes.data())) {
        w.SegmentIndex = -1;
        w.Begin = w.Count = 0;
        return nullptr;
    }
    w.SegmentIndex = k;
    w.Begin = begin;
    w.Count = end - begin;
    RowIndex low, high;
    TakeHeldEntries(k, s.FirstRow + begin, end - begin, w.Bytes.data(), &low, &high);
    if (low <= high) {
        w.DirtyBegin = low - s.FirstRow;
        w.DirtyEnd = high - s.FirstRow + 1;
    }
    return &w.Bytes[static_cast<size_t>(at - begin) * kEntrySize];
}

// Up to `want` bytes of the text behind an 'O' or 'C' entry, from its file or from the
// records not yet written; *got says how many.
const char *TextBytes(const IndexEntry &e, size_t want, size_t *got) {
    if (e.Type == 'O')
        return loadedAhead.Get(Store.LoadedFd, e.Offset, want, UINT64_MAX, got);
    std::uint64_t onDisk = ChangeOnDisk();
    if (e.Offset < onDisk)
        return changeAhead.Get(Store.ChangeFd, e.Offset, want, onDisk, got);
    std::uint64_t at = e.Offset - onDisk;
    *got = at >= changeAppends.Used ? 0 : std::min<size_t>(want, changeAppends.Used - at);
    return changeAppends.Bytes.data() + (at >= changeAppends.Used ? 0 : at);
}

// The store's buffer behind ReadRowText. It is cleared and filled for every row read, and a
// search or an NC pass reads every row: the library's memset and memcpy do this several times
// faster than the inline string instructions the compiler makes of them for buffers of this
// size on some processors.
char rowBuffer[kLineBufferSize];
[[gnu::noipa]] void ClearBytes(char *to, size_t n) { std::memset(to, 0, n); }
[[gnu::noipa]] void CopyBytes(char *to, const char *from, size_t n) { std::memcpy(to, from, n); }

// Whether the row is a changed row whose record is exactly text and LF.
bool ChangedRowHolds(RowIndex row, std::string_view text) {
    if (row > Store.LastRow || Store.ChangeFd < 0)
        return false;
    IndexEntry e = ReadEntry(row);
    if (e.Type != 'C')
        return false;
    size_t got = 0;
    const char *bytes = TextBytes(e, text.size() + 1, &got);
    return got == text.size() + 1 && std::memcmp(bytes, text.data(), text.size()) == 0 &&
           bytes[text.size()] == '\n';
}

// Where the text of an 'O' or 'C' entry lies, as ReadRowText shows it: at most kMaxReadLength
// characters of a loaded row, kLineBufferSize - 1 of a changed one.
struct EntryText {
    const char *Bytes = nullptr;
    size_t Length = 0;
    bool LineEnded = true;
    bool Overlong = false;
};

EntryText FindEntryText(const IndexEntry &e) {
    EntryText t;
    bool loaded = e.Type == 'O';
    int fd = loaded ? Store.LoadedFd : Store.ChangeFd;
    if (fd < 0)
        return t;
    size_t limit = loaded ? kMaxReadLength : kLineBufferSize - 1;
    size_t n;
    const char *bytes = TextBytes(e, limit + 2, &n);
    const char *lf = static_cast<const char *>(std::memchr(bytes, '\n', n));
    // A NUL ends the text of a change record too: what follows it is a kept line end.
    const char *nul = static_cast<const char *>(std::memchr(bytes, 0, n));
    const char *sep = lf && nul ? std::min(lf, nul) : (lf ? lf : nul);
    size_t length;
    if (sep) {
        length = static_cast<size_t>(sep - bytes);
        if (loaded && sep == lf && length > 0 && bytes[length - 1] == '\r')
            --length;
        t.LineEnded = true;
    } else {
        length = n;
        t.LineEnded = n == 0 || n > limit;
    }
    if (length > limit) {
        t.Overlong = true;
        length = limit;
    }
    t.Bytes = bytes;
    t.Length = length;
    return t;
}

// Whether text is the start that ReadRowText shows of the row, which is overlong.
bool ShowsStartOfOverlongRow(RowIndex row, std::string_view text) {
    if (text.size() < static_cast<size_t>(kMaxReadLength) || row > Store.LastRow)
        return false;
    IndexEntry e = ReadEntry(row);
    if (e.Type == 'B')
        return false;
    EntryText t = FindEntryText(e);
    return t.Overlong && t.Length == text.size() &&
           std::memcmp(t.Bytes, text.data(), text.size()) == 0;
}

// The pending row's text, from the layer that edits it.
PendingTextSource pendingTextSource = nullptr;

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
    if (const unsigned char *slot = EntrySlot(row))
        return DecodeEntry(slot);
    // Past the window: straight from the segment file, with what the window holds over it.
    unsigned char bytes[kEntrySize] = {};
    if (!ReadEntries(row, 1, bytes))
        return IndexEntry{};
    return DecodeEntry(bytes);
}

bool WriteEntry(RowIndex row, const IndexEntry &e) {
    unsigned char bytes[kEntrySize];
    EncodeEntry(e.Offset, e.Type, bytes);
    unsigned char *slot = row >= 0 && row <= Store.LastRow ? EntrySlot(row) : nullptr;
    if (!slot)
        return WriteEntries(row, 1, bytes);
    if (HistoryRecords())
        RecordEntriesWritten(row, 1, slot, bytes);
    std::memcpy(slot, bytes, kEntrySize);
    ++MutableStore.ChangeCount;
    EntryWindow &w = entryWindow;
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
    ChangeAppends &a = changeAppends;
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

bool FlushStoreBuffersOutside(int first, int last) {
    int k = entryWindow.SegmentIndex;
    bool inside = k >= first && k <= last;
    return FlushChangeFile() && (inside || FlushEntryWindow()) && FlushHeldEntries();
}

void ForgetWindowOf(int first, int last) {
    int k = entryWindow.SegmentIndex;
    if (k >= first && k <= last)
        DropEntryWindow(false);
}

bool ReadEntries(RowIndex first, RowIndex count, unsigned char *out) {
    std::memset(out, 0, static_cast<size_t>(count) * kEntrySize);
    bool ok = true;
    while (count > 0) {
        const RowLocation found = LocateRow(first);
        const int k = found.Segment;
        const std::int64_t pos = found.Offset;
        RowIndex inSegment = std::min(count, SegmentRows(k) - (first - Store.Segments[k].FirstRow));
        if (inSegment <= 0)
            break;
        RowIndex at = static_cast<RowIndex>(pos / kEntrySize);
        if (!ReadSegmentEntries(k, at, inSegment, out))
            ok = false;
        CopyHeldEntries(k, first, inSegment, out);
        OverlapWithWindow(k, at, inSegment, out, false);
        out += static_cast<size_t>(inSegment) * kEntrySize;
        first += inSegment;
        count -= inSegment;
    }
    return ok;
}

namespace {

// Writes the entries in place, segment by segment; *done says how many rows were written.
bool WriteEntriesInPlace(RowIndex first, RowIndex count, const unsigned char *in, RowIndex *done) {
    *done = 0;
    while (count > 0) {
        const RowLocation found = LocateRow(first);
        const int k = found.Segment;
        const std::int64_t pos = found.Offset;
        RowIndex inSegment = std::min(count, SegmentRows(k) - (first - Store.Segments[k].FirstRow));
        if (inSegment <= 0) {
            errno = EINVAL;
            return false;
        }
        if (!WriteSegmentEntriesInPlace(k, static_cast<RowIndex>(pos / kEntrySize), inSegment, in))
            return false;
        in += static_cast<size_t>(inSegment) * kEntrySize;
        first += inSegment;
        count -= inSegment;
        *done += inSegment;
    }
    return true;
}

} // namespace

bool OpenSegmentFile(int k) { return OpenSegment(k); }

bool WriteSegmentEntriesInPlace(int k, RowIndex at, RowIndex count, const unsigned char *in) {
    Segment &s = MutableStore.Segments[k];
    if (s.InFile) {
        // The segment changes for the first time: its entries (as the window has them) go
        // into a file of their own.
        RowIndex rows = SegmentRows(k);
        std::vector<unsigned char> all(static_cast<size_t>(rows) * kEntrySize);
        if (!ReadSegmentEntries(k, 0, rows, all.data()))
            return false;
        OverlapWithWindow(k, 0, rows, all.data(), false);
        std::memcpy(all.data() + static_cast<size_t>(at) * kEntrySize, in,
                    static_cast<size_t>(count) * kEntrySize);
        if (!GiveSegmentAFile(k, all.data(), rows))
            return false;
    } else if (!OpenSegment(k) || !PWriteAll(s.Handle, in, static_cast<size_t>(count) * kEntrySize,
                                             static_cast<std::uint64_t>(at) * kEntrySize)) {
        if (!s.IsOpen)
            errno = EBADF;
        return false;
    } else {
        JournalFileWritten(s.Name);
        ++MutableStore.ChangeCount;
    }
    OverlapWithWindow(k, at, count, const_cast<unsigned char *>(in), true);
    return true;
}

bool WriteEntries(RowIndex first, RowIndex count, const unsigned char *in) {
    if (count <= 0)
        return true;
    // Entries on disk never point past the records on disk (crash recovery reads both); held
    // entries of the rows would hide what is written.
    std::vector<unsigned char> before(static_cast<size_t>(count) * kEntrySize);
    if (!FlushChangeFile() || !FlushHeldEntries() || !ReadEntries(first, count, before.data())) {
        ReportWorkFileError(ChangeFilePath(), errno);
        return false;
    }
    RowIndex done = 0;
    if (WriteEntriesInPlace(first, count, in, &done)) {
        bool inStore = first >= 0 && std::int64_t{first} + count - 1 <= Store.LastRow;
        if (HistoryRecords() && inStore)
            RecordEntriesWritten(first, count, before.data(), in);
        return true;
    }
    int error = errno;
    std::string path = SegmentPath(Store.Segments[SegmentOf(first + done)]);
    // A write that failed part-way may have changed some entries: they get their old values.
    RowIndex restored = 0;
    if (!WriteEntriesInPlace(first, count, before.data(), &restored))
        MarkIndexDamaged();
    ReportWorkFileError(path, error);
    return false;
}

bool AppendBlankRows(RowIndex n) {
    if (n <= 0)
        return true;
    int last = Store.SegmentCount - 1;
    RowIndex count = SegmentRows(last);
    if (count + std::int64_t{n} > kMaxSegmentRows) {
        RowsChange c;
        c.From = Store.LastRow + 1;
        c.InsertCount = n;
        c.Inserted = BlankEntries;
        return ChangeRows(c);
    }
    std::vector<unsigned char> blanks(static_cast<size_t>(n) * kEntrySize);
    for (RowIndex i = 0; i < n; ++i)
        EncodeEntry(0, 'B', &blanks[static_cast<size_t>(i) * kEntrySize]);
    if (Store.Segments[last].InFile) {
        // The segment's rows found in the file, then the blank ones, go to a file of its own.
        std::vector<unsigned char> all(static_cast<size_t>(count) * kEntrySize);
        bool found = ReadSegmentEntries(last, 0, count, all.data());
        OverlapWithWindow(last, 0, count, all.data(), false);
        all.insert(all.end(), blanks.begin(), blanks.end());
        if (!found || !GiveSegmentAFile(last, all.data(), count + n)) {
            ReportWorkFileError(JoinPath(Store.WorkDir, Store.InstanceTag + "XXXXXX"), errno);
            return false;
        }
        if (HistoryRecords())
            RecordRowsInserted(Store.LastRow + 1, n);
        MutableStore.LastRow += n;
        return true;
    }
    if (!OpenSegment(last))
        return false;
    // Written past the last row: until LastRow grows, nothing reads these bytes, so a write
    // that fails part-way changes nothing.
    Segment &s = MutableStore.Segments[last];
    if (!PWriteAll(s.Handle, blanks.data(), blanks.size(),
                   static_cast<std::uint64_t>(count) * kEntrySize)) {
        ReportWorkFileError(SegmentPath(s), errno);
        return false;
    }
    if (HistoryRecords())
        RecordRowsInserted(Store.LastRow + 1, n);
    JournalFileWritten(s.Name);
    ++MutableStore.ChangeCount;
    MutableStore.LastRow += n;
    return true;
}

int SegmentOf(RowIndex row) {
    auto &segs = Store.Segments;
    auto it = std::upper_bound(segs.begin(), segs.end(), row,
                               [](RowIndex r, const Segment &s) { return r < s.FirstRow; });
    int k = static_cast<int>(it - segs.begin()) - 1;
    return k < 0 ? 0 : k;
}

void CloseAllSegmentFiles() {
    DropEntryWindow(true);
    for (Segment &s : MutableStore.Segments)
        CloseSegmentFile(s);
    MutableStore.OpenSegments.clear();
}

void RetireSegmentFile(const std::string &name) {
    if (!name.empty()) // a segment described by the loaded file has none
        JournalRetire(name);
}

bool EntryIsEmpty(const IndexEntry &e) {
    if (e.Type == 'B')
        return true;
    int fd = e.Type == 'O' ? Store.LoadedFd : Store.ChangeFd;
    size_t n = 0;
    const char *bytes = fd < 0 ? nullptr : TextBytes(e, 2, &n);
    if (n == 0 || bytes[0] == '\n' || bytes[0] == '\0')
        return true;
    return e.Type == 'O' && n == 2 && bytes[0] == '\r' && bytes[1] == '\n';
}

bool CopyRowTail(const IndexEntry &e, std::uint64_t from, IndexEntry *made, bool keepLineEnd) {
    if (!FlushChangeFile()) {
        ReportWorkFileError(ChangeFilePath(), errno);
        return false;
    }
    ByteWindow loaded(Store.LoadedFd, 0, 4096), change(Store.ChangeFd, Store.ChangeEnd, 4096);
    struct stat st;
    if (Store.LoadedFd >= 0 && ::fstat(Store.LoadedFd, &st) == 0)
        loaded.SetSize(static_cast<std::uint64_t>(st.st_size));
    OutBuffer out(Store.ChangeFd, Store.ChangeEnd, 4096);
    if (!CopyRowTextToChangeFile(e, from, made, loaded, change, out, keepLineEnd) || !out.Flush()) {
        ReportWorkFileError(ChangeFilePath(), out.failed() ? out.error() : errno);
        return false;
    }
    MutableStore.ChangeEnd = out.Position();
    return true;
}

bool AppendTextRecord(const char *text, size_t length, IndexEntry *made) {
    if (!OpenChangeFile(false))
        return false;
    if (const void *lf = std::memchr(text, '\n', length))
        length = static_cast<size_t>(static_cast<const char *>(lf) - text);
    // A row of the edit buffer's size (every row typed) needs no allocation.
    char small[kLineBufferSize + 1];
    std::vector<char> large;
    char *record = length < sizeof small ? small : (large.resize(length + 1), large.data());
    std::memcpy(record, text, length);
    record[length] = '\n';
    std::uint64_t offset = Store.ChangeEnd;
    if (!AppendChangeRecord(record, length + 1)) {
        ReportWorkFileError(ChangeFilePath(), errno);
        return false;
    }
    *made = IndexEntry{offset, 'C'};
    return true;
}

void BlankEntries(const void *, std::int64_t, unsigned char *out) { EncodeEntry(0, 'B', out); }

void ListedEntries(const void *list, std::int64_t i, unsigned char *out) {
    const IndexEntry &e =
        static_cast<const std::vector<IndexEntry> *>(list)->at(static_cast<size_t>(i));
    EncodeEntry(e.Offset, e.Type, out);
}

void MarkIndexDamaged() { MutableStore.IndexDamaged = true; }

namespace {
int operationDepth = 0;
bool reportedInOperation = false;
StoreNoticeHook noticeHook = nullptr;
std::vector<StoreNotice> keptNotices;
} // namespace

WorkFileOperation::WorkFileOperation() {
    if (operationDepth++ == 0)
        reportedInOperation = false;
}

WorkFileOperation::~WorkFileOperation() { --operationDepth; }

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
    MutableStore.ChangeFd = empty
                                ? OpenNewWorkFile(ChangeFilePath(), O_RDWR)
                                : Io().Open(ChangeFilePath(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    MutableStore.ChangeEnd = 0;
    struct stat st;
    if (Store.ChangeFd >= 0 && !empty && ::fstat(Store.ChangeFd, &st) == 0)
        MutableStore.ChangeEnd = static_cast<std::uint64_t>(st.st_size);
    if (Store.ChangeFd < 0) {
        ReportWorkFileError(ChangeFilePath(), errno);
        return false;
    }
    return true;
}

void CloseStoreFiles() {
    // The files of a closed store are thrown away (or written over by the next load), so
    // what is buffered for them goes too, and the journal stops naming them first.
    JournalIndexGoes();
    DiscardChangeBuffers();
    loadedAhead.Reset();
    if (Store.LoadedFd >= 0)
        Io().Close(Store.LoadedFd);
    if (Store.ChangeFd >= 0)
        Io().Close(Store.ChangeFd);
    MutableStore.LoadedFd = MutableStore.ChangeFd = -1;
    MutableStore.LoadedIdentity = MutableStore.PathIdentity = FileIdentity{};
    MutableStore.ChangeEnd = 0;
    ResetStore();
}

void ForgetLoadedReadAhead() {
    loadedAhead.Reset();
    ForgetFoundSegments();
}

void ForEachIndexPiece(const std::function<void(std::uint64_t, RowIndex)> &fileRows,
                       const std::function<void(const unsigned char *, RowIndex)> &entries) {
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
        const Segment &s = Store.Segments[k];
        RowIndex rows = std::min<RowIndex>(SegmentRows(k), Store.LastRow + 1 - s.FirstRow);
        if (rows <= 0)
            continue;
        if (s.InFile && !(entryWindow.SegmentIndex == k && entryWindow.Dirty())) {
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

bool InsertEntryRows(RowIndex row, RowIndex n) {
    if (n <= 0 || row < 0)
        return true;
    if (row > Store.LastRow)
        return AppendBlankRows(n);
    RowsChange c;
    c.From = row;
    c.InsertCount = n;
    c.Inserted = BlankEntries;
    return ChangeRows(c);
}

bool RemoveEntryRows(RowIndex row, RowIndex n) {
    if (n <= 0 || row < 0)
        return true;
    RowsChange c;
    c.From = row;
    c.RemoveCount = n;
    return ChangeRows(c);
}

void DeleteSpareSegments() {
    if (!Store.WorkDir.empty())
        for (const std::string &name : Store.SpareSegmentNames)
            Io().Unlink(JoinPath(Store.WorkDir, name));
    MutableStore.SpareSegmentNames.clear();
}

void ReportWorkFileError(const std::string &path, int error) {
    // An edit that is refused says so each time; other failures once per loaded file.
    bool &shown = operationDepth > 0 ? reportedInOperation : MutableStore.WorkFileErrorShown;
    if (shown)
        return;
    shown = true;
    ReportStoreNotice(
        {StoreNotice::About::WorkFile, Status::FromErrno(Status::Kind::Write, path, error)});
}

void ReportStoreNotice(StoreNotice notice) {
    if (noticeHook)
        noticeHook(notice);
    else
        keptNotices.push_back(std::move(notice));
}

} // namespace store_detail

// ---- the store's operations ---------------------------------------------------------------

void SetStoreNoticeHook(StoreNoticeHook hook) { noticeHook = hook; }

std::vector<StoreNotice> TakeStoreNotices() { return std::exchange(keptNotices, {}); }

void ResetStoreState() {
    ResetJournalState(); // nothing of a test before is written any more
    ResetUndoState();
    CloseStoreFiles();
    DeleteSpareSegments();
    MutableStore = StoreState{};
    keptNotices.clear(); // the hook stays: it is the shell's wiring, not the store's state
}

RowLocation LocateRow(RowIndex row) {
    int k = Store.LocatedSegment;
    bool inCurrent = k >= 0 && k < Store.SegmentCount && row >= Store.Segments[k].FirstRow &&
                     (k + 1 == Store.SegmentCount || row < Store.Segments[k + 1].FirstRow);
    if (!inCurrent)
        k = SegmentOf(row);
    if (k >= Store.SegmentCount)
        k = Store.SegmentCount - 1;
    MutableStore.LocatedSegment = k;
    return {k, std::int64_t{row - Store.Segments[k].FirstRow} * kEntrySize};
}

void ResetStore() {
    JournalIndexGoes();
    ++MutableStore.ChangeCount;
    DropEntryWindow(false); // the segment files become spares: their entries are done with
    DropHeldEntries();
    ForgetFoundSegments(); // the next index may be of another file
    entryWindow.PreviousRow = -2;
    CloseAllSegmentFiles();
    // The previous file's segment files are kept for the next load to write over.
    for (Segment &s : MutableStore.Segments)
        if (!s.Name.empty())
            MutableStore.SpareSegmentNames.push_back(s.Name);
    MutableStore.Segments.assign(1, Segment{});
    MutableStore.SegmentCount = 1;
    MutableStore.LocatedSegment = 0;
}

void CloseStore() {
    // Open, Close and Exit end the history; a save or merge that reloads the file keeps it.
    if (!Undo.ReloadPending)
        EndUndoHistory();
    CloseStoreFiles();
    MutableStore.FileOpen = 0;
    MutableStore.LastRow = 0;
    MutableStore.PendingRow = -1;
}

RowText ReadRowText(RowIndex row) {
    RowText r;
    ClearBytes(rowBuffer, kLineBufferSize);
    r.Text = std::string_view(rowBuffer, 0);
    if (row < 0 || row > Store.LastRow)
        return r;
    IndexEntry e = ReadEntry(row);
    r.Type = e.Type;
    if (e.Type == 'B') {
        r.LineEnded = true;
        return r;
    }
    EntryText t = FindEntryText(e);
    if (t.Bytes)
        CopyBytes(rowBuffer, t.Bytes, t.Length);
    r.Text = std::string_view(rowBuffer, t.Length);
    r.LineEnded = t.LineEnded;
    r.Overlong = t.Overlong;
    return r;
}

bool WriteRowText(RowIndex row, std::string_view text) {
    if (row < 0)
        return false;
    if (text.data() == nullptr)
        text = std::string_view("", 0);
    text = text.substr(0, strnlen(text.data(), text.size()));
    if (const void *lf = std::memchr(text.data(), '\n', text.size()))
        text = text.substr(0, static_cast<size_t>(static_cast<const char *>(lf) - text.data()));
    // Writing back the start that ReadRowText showed of an overlong row changes nothing: the
    // row keeps all of its text.
    if (ShowsStartOfOverlongRow(row, text))
        return true;
    WorkFileOperation operation;
    UndoStepScope step;
    // A changed row written back with the text it holds (a row left pending after a join)
    // stays as it is: no new record, and no step that changes nothing.
    if (ChangedRowHolds(row, text))
        return true;
    IndexEntry made;
    if (!AppendTextRecord(text.data(), text.size(), &made))
        return false;
    RowIndex lastRow = Store.LastRow;
    if (row > Store.LastRow && !AppendBlankRows(row - Store.LastRow))
        return false;
    if (WriteEntry(row, made))
        return true;
    MutableStore.LastRow = lastRow; // the rows appended for it go again
    return false;
}

PendingTextSource SetPendingTextSource(PendingTextSource source) {
    PendingTextSource before = pendingTextSource;
    pendingTextSource = source;
    return before;
}

std::string_view PendingText() {
    return pendingTextSource ? pendingTextSource() : std::string_view();
}

bool RowIsEmpty(RowIndex row) { return EntryIsEmpty(ReadEntry(row)); }

bool InsertBlankRows(RowIndex row, RowIndex n) {
    if (n <= 0)
        return true;
    if (row < 0)
        row = 0;
    WorkFileOperation operation;
    UndoStepScope step;
    // At the final row the blank rows go after it while it is empty; a final row that holds
    // text moves down like any other row.
    if (row > Store.LastRow || (row == Store.LastRow && RowIsEmpty(row)))
        return AppendBlankRows(n);
    RowsChange c;
    c.From = row;
    c.InsertCount = n;
    c.Inserted = BlankEntries;
    return ChangeRows(c);
}

bool DeleteRows(RowIndex row, RowIndex n) {
    if (n <= 0 || row < 0 || row > Store.LastRow)
        return true;
    WorkFileOperation operation;
    UndoStepScope step;
    RowsChange c;
    c.From = row;
    c.RemoveCount = n;
    c.KeepFinalRowEmpty = true; // deleting every row leaves one empty row
    // The row before the range now stands next to rows it did not stand next to in the
    // file; as a changed row it shows so, and saving never takes it for part of a run.
    c.MarkRow = row - 1;
    return ChangeRows(c);
}

namespace {

// Whether a blank row inserted after `row` would be appended at the end instead (the
// final-row rule of InsertBlankRows).
bool InsertAfterAppends(RowIndex row) {
    return row + 1 > Store.LastRow || (row + 1 == Store.LastRow && RowIsEmpty(Store.LastRow));
}

} // namespace

bool SplitRow(RowIndex row, int column) {
    UndoStepScope step;
    MutableStore.Modified = 1;
    WorkFileOperation operation;
    if (column <= 0)
        return InsertBlankRows(row, 1);
    RowText read = ReadRowText(row);
    bool overlong = read.Overlong;
    if (!overlong && read.Text.size() <= static_cast<size_t>(column))
        return InsertBlankRows(row + 1, 1);
    // Both parts reach the change file first; then one change of the index puts them in.
    std::vector<IndexEntry> parts(2);
    const size_t head = std::min(read.Text.size(), static_cast<size_t>(column));
    char first[kLineBufferSize];
    std::memcpy(first, read.Text.data(), head);
    std::string rest(overlong ? std::string_view() : read.Text.substr(head));
    // The rest of an overlong row goes to the new row byte for byte.
    bool written = overlong
                       ? CopyRowTail(ReadEntry(row), static_cast<std::uint64_t>(column), &parts[1])
                       : AppendTextRecord(rest.data(), rest.size(), &parts[1]);
    if (!written || !AppendTextRecord(first, head, &parts[0]))
        return false;
    bool appends = InsertAfterAppends(row);
    if (appends && row + 1 <= Store.LastRow)
        parts.push_back(IndexEntry{}); // the empty final row moves on after the new row
    RowsChange c;
    c.From = row;
    c.RemoveCount = appends && row + 1 <= Store.LastRow ? 2 : 1;
    c.InsertCount = static_cast<std::int64_t>(parts.size());
    c.Inserted = ListedEntries;
    c.Context = &parts;
    return ChangeRows(c);
}

bool JoinRows(RowIndex row) {
    if (row < 0 || row >= Store.LastRow)
        return false;
    RowText read = ReadRowText(row);
    bool firstOverlong = read.Overlong;
    std::string first(read.Text);
    read = ReadRowText(row + 1);
    if (firstOverlong || read.Overlong || first.size() + read.Text.size() >= 251)
        return false;
    WorkFileOperation operation;
    UndoStepScope step;
    std::string joined = first;
    joined += read.Text;
    std::vector<IndexEntry> made(1);
    if (!AppendTextRecord(joined.data(), joined.size(), &made[0]))
        return false;
    RowsChange c;
    c.From = row;
    c.RemoveCount = 2;
    c.InsertCount = 1;
    c.Inserted = ListedEntries;
    c.Context = &made;
    c.KeepFinalRowEmpty = true;
    if (!ChangeRows(c))
        return false;
    MutableStore.Modified = 1;
    return true;
}

bool EnsureFinalRow(bool force) {
    UndoStepScope step;
    if (force || !RowIsEmpty(Store.LastRow))
        return AppendBlankRows(1);
    return true;
}

void WritePendingRow(bool beforeCommand) {
    if (Store.PendingRow == -1)
        return;
    RowIndex row = Store.PendingRow;
    MutableStore.PendingRow = -1;
    WriteTypedRow(row, PendingText(), beforeCommand);
}

namespace store_detail {

void WriteTypedRow(RowIndex row, std::string_view text, bool beforeCommand) {
    UndoStepScope step; // the typed row, and the new final row after it
    WriteRowText(row, text);
    if (beforeCommand && row == Store.LastRow && !text.empty())
        SplitRow(row, static_cast<int>(text.size()));
}

} // namespace store_detail

} // namespace vantor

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
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>

namespace vantor {

template <> StoreState OwnedState<StoreState, store_detail::Owner>::state_{};

namespace store_detail {
LineStore Core;
}

using namespace store_detail;

namespace {

std::string SegmentPath(const Segment &s) { return JoinPath(Store.WorkDir, s.Name); }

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

// At most this many segment files are open (Store.OpenSegments), the one used longest ago
// closed first: moving between segments (two on the screen, a block copied from one to
// another, edits all over the file) mostly costs no closing and opening of files, and the
// files open stay a small share of what the process may open, however long the file.
size_t MostOpenSegments() {
    if (Store.MostOpenSegments == 0) {
        struct rlimit limit;
        rlim_t files = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 1024;
        MutableStore.MostOpenSegments = static_cast<size_t>(std::clamp<rlim_t>(files / 4, 16, 256));
    }
    return Store.MostOpenSegments;
}

// Opens the segment's file (a segment described by the loaded file has none); the file used
// longest ago is closed when too many are open.
bool OpenSegment(int k) {
    Segment &s = MutableStore.Segments[k];
    if (s.IsOpen) {
        s.LastUsed = ++MutableStore.SegmentUseClock;
        return true;
    }
    if (s.InFile)
        return false;
    // Only the file is closed: the window keeps the entries it holds of that segment and
    // reaches the file by its name when it writes them (this may run inside the window's own
    // moving on, through the held entries it hands over).
    std::vector<int> &open = MutableStore.OpenSegments;
    while (!open.empty() && open.size() >= MostOpenSegments()) {
        auto oldest = std::min_element(open.begin(), open.end(), [](int a, int b) {
            return Store.Segments[a].LastUsed < Store.Segments[b].LastUsed;
        });
        CloseSegmentFile(MutableStore.Segments[*oldest]);
        *oldest = open.back();
        open.pop_back();
    }
    if (!NameSegment(s))
        return false;
    int fd = Io().Open(SegmentPath(s), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
    if (fd < 0) {
        int error = errno;
        ReportWorkFileError(SegmentPath(s), error);
        errno = error;
        return false;
    }
    s.Handle = fd;
    s.IsOpen = true;
    s.LastUsed = ++MutableStore.SegmentUseClock;
    open.push_back(k);
    return true;
}

// The slot of row's entry in memory: in the window, loading the window when it does not hold
// it (and none of the held scattered entries is the row's); nullptr when the entry cannot be
// had that way (the window's changes could not be written back).
unsigned char *EntrySlot(RowIndex row) {
    const RowLocation found = LocateRow(row);
    const int k = found.Segment;
    const std::int64_t pos = found.Offset;
    EntryWindow &w = Core.Window;
    RowIndex at = static_cast<RowIndex>(pos / kEntrySize);
    bool inOrder = w.NoteRow(row);
    if (unsigned char *slot = w.Slot(k, at))
        return slot;
    if (unsigned char *held = HeldEntry(k, row))
        return held;
    OpenSegment(k); // the window reads the entries from the segment's file
    return w.Load(k, at, inOrder);
}

// Up to `want` bytes of the text behind an 'O' or 'C' entry, from its file or from the
// records not yet written; *got says how many.
const char *TextBytes(const IndexEntry &e, size_t want, size_t *got) {
    if (e.Type == 'O')
        return Core.LoadedAhead.Get(Store.LoadedFd, e.Offset, want, UINT64_MAX, got);
    return Core.Change.Bytes(e.Offset, want, got);
}

// The store's buffer behind ReadRowText (Core.RowBuffer) is cleared and filled for every row
// read, and a search or an NC pass reads every row: the library's memset and memcpy do this
// several times faster than the inline string instructions the compiler makes of them for
// buffers of this size on some processors.
[[gnu::noipa]] void ClearBytes(char *to, size_t n) { std::memset(to, 0, n); }
[[gnu::noipa]] void CopyBytes(char *to, const char *from, size_t n) { std::memcpy(to, from, n); }

// The code of the line end the row behind an entry ends with (kKeptLf, kKeptCrLf, kKeptNul),
// or 0 when it has none of its own: a blank row, a changed row that gets the file's, the last
// row of a file that ends without one.
char OwnLineEndCode(const IndexEntry &e) {
    if (e.Type == 'B')
        return 0;
    const bool loaded = e.Type == 'O';
    if ((loaded ? Store.LoadedFd : Core.Change.Fd()) < 0)
        return 0;
    // A row shown in full is found in what is read ahead of it; a longer one is scanned.
    constexpr size_t kWant = kLineBufferSize + 2;
    size_t n = 0;
    const char *bytes = TextBytes(e, kWant, &n);
    const void *lf = std::memchr(bytes, '\n', n);
    const void *nul = std::memchr(bytes, 0, n);
    const char *sep = static_cast<const char *>(lf && nul ? std::min(lf, nul) : (lf ? lf : nul));
    if (sep) {
        size_t at = static_cast<size_t>(sep - bytes);
        size_t length = 0;
        if (!loaded) // a record: its text, and a NUL and a code when it keeps a line end
            return *sep == 0 && at + 1 < n && KeptLineEnd(bytes[at + 1], &length) ? bytes[at + 1]
                                                                                  : 0;
        if (*sep == 0)
            return kKeptNul;
        return at > 0 && bytes[at - 1] == '\r' ? kKeptCrLf : kKeptLf;
    }
    if (n < kWant)
        return 0; // the file ends here
    if (!loaded && !FlushChangeFile())
        return 0;
    int fd = loaded ? Store.LoadedFd : Core.Change.Fd();
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return 0;
    ByteWindow file(fd, static_cast<std::uint64_t>(st.st_size), 4096);
    RowExtent r = ScanRow(file, e.Offset, loaded);
    if (!r.HasSeparator)
        return 0;
    if (loaded)
        return file.ByteAt(r.End - 1) == 0 ? kKeptNul
                                           : (r.End - r.TextEnd == 2 ? kKeptCrLf : kKeptLf);
    size_t length = 0;
    int code = r.TextEnd >= e.Offset + 2 && file.ByteAt(r.TextEnd - 2) == 0
                   ? file.ByteAt(r.TextEnd - 1)
                   : 0;
    return KeptLineEnd(code, &length) ? static_cast<char>(code) : 0;
}

// The code a new record of the row keeps so that it is saved with the line end the row has
// now; 0 when that is the file's own (a record without a code gets the file's).
char KeptCodeOf(const IndexEntry &e) {
    char code = OwnLineEndCode(e);
    if (code == (Store.LfOnly ? kKeptLf : kKeptCrLf))
        return 0;
    return code;
}

// Whether the entry is a changed row whose record is exactly text, the kept code (if any)
// and LF.
bool ChangedRowHolds(const IndexEntry &e, std::string_view text, char kept) {
    if (e.Type != 'C' || Core.Change.Fd() < 0)
        return false;
    size_t want = text.size() + (kept ? 3 : 1), got = 0;
    const char *bytes = TextBytes(e, want, &got);
    if (got != want || std::memcmp(bytes, text.data(), text.size()) != 0)
        return false;
    const char *tail = bytes + text.size();
    return kept ? tail[0] == 0 && tail[1] == kept && tail[2] == '\n' : tail[0] == '\n';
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
    int fd = loaded ? Store.LoadedFd : Core.Change.Fd();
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

// The pending row's text, from the layer that edits it. Not in Core: the view sets it while
// the program's statics are made, before Core is.
constinit PendingTextSource pendingTextSource = nullptr;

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
    NoteRowChanged(row);
    unsigned char bytes[kEntrySize];
    EncodeEntry(e.Offset, e.Type, bytes);
    unsigned char *slot = row >= 0 && row <= Store.LastRow ? EntrySlot(row) : nullptr;
    if (!slot)
        return WriteEntries(row, 1, bytes);
    if (HistoryRecords())
        RecordEntriesWritten(row, 1, slot, bytes);
    std::memcpy(slot, bytes, kEntrySize);
    ++MutableStore.ChangeCount;
    Core.Window.MarkChanged(slot); // false: a held scattered entry
    return true;
}

bool FlushStoreBuffers() { return FlushChangeFile() && Core.Window.Flush() && FlushHeldEntries(); }

bool FlushStoreBuffersOutside(int first, int last) {
    int k = Core.Window.SegmentIndex();
    bool inside = k >= first && k <= last;
    return FlushChangeFile() && (inside || Core.Window.Flush()) && FlushHeldEntries();
}

void ForgetWindowOf(int first, int last) {
    int k = Core.Window.SegmentIndex();
    if (k >= first && k <= last)
        Core.Window.Drop(false);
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
        Core.Window.Overlap(k, at, inSegment, out, false);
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

bool CopySegmentOnWrite(int k, RowIndex at, RowIndex count, const unsigned char *in) {
    RowIndex rows = SegmentRows(k);
    std::vector<unsigned char> all(static_cast<size_t>(rows) * kEntrySize);
    if (!ReadSegmentEntries(k, 0, rows, all.data()))
        return false;
    std::memcpy(all.data() + static_cast<size_t>(at) * kEntrySize, in,
                static_cast<size_t>(count) * kEntrySize);
    Segment &s = MutableStore.Segments[k];
    Segment old = s;
    if (!GiveSegmentAFile(k, all.data(), rows))
        return false;
    // The old file's descriptor goes with it; the new file is opened when next needed.
    CloseSegmentFile(old);
    s.IsOpen = false;
    s.Handle = -1;
    std::vector<int> &open = MutableStore.OpenSegments;
    open.erase(std::remove(open.begin(), open.end(), k), open.end());
    RetireSegmentFile(old.Name);
    return true;
}

bool WriteSegmentEntriesInPlace(int k, RowIndex at, RowIndex count, const unsigned char *in) {
    Segment &s = MutableStore.Segments[k];
    if (s.InFile) {
        // The segment changes for the first time: its entries (as the window has them) go
        // into a file of their own.
        RowIndex rows = SegmentRows(k);
        std::vector<unsigned char> all(static_cast<size_t>(rows) * kEntrySize);
        if (!ReadSegmentEntries(k, 0, rows, all.data()))
            return false;
        Core.Window.Overlap(k, 0, rows, all.data(), false);
        std::memcpy(all.data() + static_cast<size_t>(at) * kEntrySize, in,
                    static_cast<size_t>(count) * kEntrySize);
        if (!GiveSegmentAFile(k, all.data(), rows))
            return false;
    } else if (JournalNames(s.Name)) {
        if (!CopySegmentOnWrite(k, at, count, in))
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
    Core.Window.Overlap(k, at, count, const_cast<unsigned char *>(in), true);
    return true;
}

bool WriteEntries(RowIndex first, RowIndex count, const unsigned char *in) {
    if (count <= 0)
        return true;
    NoteRowChanged(first);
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
    NoteRowChanged(Store.LastRow + 1);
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
        Core.Window.Overlap(last, 0, count, all.data(), false);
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
    Core.Window.Drop(true);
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
    int fd = e.Type == 'O' ? Store.LoadedFd : Core.Change.Fd();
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
    ByteWindow loaded(Store.LoadedFd, 0, 4096), change(Core.Change.Fd(), Core.Change.End(), 4096);
    struct stat st;
    if (Store.LoadedFd >= 0 && ::fstat(Store.LoadedFd, &st) == 0)
        loaded.SetSize(static_cast<std::uint64_t>(st.st_size));
    OutBuffer out(Core.Change.Fd(), Core.Change.End(), 4096);
    if (!CopyRowTextToChangeFile(e, from, made, loaded, change, out, keepLineEnd) || !out.Flush()) {
        ReportWorkFileError(ChangeFilePath(), out.failed() ? out.error() : errno);
        return false;
    }
    Core.Change.GrewTo(out.Position());
    return true;
}

bool AppendTextRecord(const char *text, size_t length, IndexEntry *made, char keptCode) {
    if (!OpenChangeFile(false))
        return false;
    if (const void *lf = std::memchr(text, '\n', length))
        length = static_cast<size_t>(static_cast<const char *>(lf) - text);
    if (keptCode) // the text of a record that keeps a line end ends at its NUL
        length = strnlen(text, length);
    // A row of the edit buffer's size (every row typed) needs no allocation.
    char small[kLineBufferSize + 3];
    std::vector<char> large;
    const size_t size = length + (keptCode ? 3 : 1);
    char *record = size <= sizeof small ? small : (large.resize(size), large.data());
    std::memcpy(record, text, length);
    if (keptCode)
        record[length] = '\0', record[length + 1] = keptCode;
    record[size - 1] = '\n';
    std::uint64_t offset = Core.Change.End();
    if (!Core.Change.Append(record, size)) {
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

namespace {} // namespace

WorkFileOperation::WorkFileOperation() {
    if (Core.Notices.OperationDepth++ == 0)
        Core.Notices.ReportedInOperation = false;
}

WorkFileOperation::~WorkFileOperation() { --Core.Notices.OperationDepth; }

std::string ChangeFilePath() {
    if (!Store.ChangeFilePath.empty())
        return Store.ChangeFilePath;
    return JoinPath(Store.WorkDir, Store.InstanceTag + "chng.txt");
}

bool OpenChangeFile(bool empty) {
    if (Core.Change.Fd() >= 0 && !empty)
        return true;
    if (!Core.Change.Open(ChangeFilePath(), empty)) {
        ReportWorkFileError(ChangeFilePath(), errno);
        return false;
    }
    return true;
}

void CloseStoreFiles() {
    // The files of a closed store are thrown away (or written over by the next load), so
    // what is buffered for them goes too, and the journal stops naming them first.
    JournalIndexGoes();
    Core.Change.Discard();
    Core.LoadedAhead.Reset();
    if (Store.LoadedFd >= 0)
        Io().Close(Store.LoadedFd);
    Core.Change.Close();
    MutableStore.LoadedFd = -1;
    MutableStore.LoadedIdentity = MutableStore.PathIdentity = FileIdentity{};
    ResetStore();
}

void ForgetLoadedReadAhead() {
    Core.LoadedAhead.Reset();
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
        if (s.InFile && !(Core.Window.SegmentIndex() == k && Core.Window.Dirty())) {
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
    bool &shown = Core.Notices.OperationDepth > 0 ? Core.Notices.ReportedInOperation
                                                  : MutableStore.WorkFileErrorShown;
    if (shown)
        return;
    shown = true;
    ReportStoreNotice(
        {StoreNotice::About::WorkFile, Status::FromErrno(Status::Kind::Write, path, error)});
}

void ReportStoreNotice(StoreNotice notice) {
    if (Core.Notices.Hook)
        Core.Notices.Hook(notice);
    else
        Core.Notices.Kept.push_back(std::move(notice));
}

} // namespace store_detail

// ---- the store's operations ---------------------------------------------------------------

void SetStoreNoticeHook(StoreNoticeHook hook) { Core.Notices.Hook = hook; }

std::vector<StoreNotice> TakeStoreNotices() { return std::exchange(Core.Notices.Kept, {}); }

void ResetStoreState() {
    ResetJournalState(); // nothing of a test before is written any more
    ResetUndoState();
    CloseStoreFiles();
    DeleteSpareSegments();
    MutableStore = StoreState{};
    Core.Notices.Kept.clear(); // the hook stays: it is the shell's wiring, not the store's state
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

LoadedStretch ReadLoadedStretch(RowIndex row, std::uint64_t from, char *to, size_t capacity) {
    LoadedStretch out;
    if (row < 0 || row > Store.LastRow)
        return out;
    const int k = LocateRow(row).Segment;
    const Segment &s = Store.Segments[k];
    out.FirstRow = s.FirstRow;
    out.LastRow = std::min<RowIndex>(s.FirstRow + SegmentRows(k) - 1, Store.LastRow);
    // A segment the loaded file describes has no held entries; the window may hold its
    // changes not yet written.
    out.Unchanged = s.InFile && Store.LoadedFd >= 0 &&
                    !(Core.Window.SegmentIndex() == k && Core.Window.Dirty());
    if (!out.Unchanged)
        return out;
    out.FileOffset = s.FileOffset;
    out.FileEnd = s.FileEnd;
    const std::uint64_t size = s.FileEnd - s.FileOffset;
    if (capacity == 0 || to == nullptr || from >= size)
        return out;
    const size_t want = static_cast<size_t>(std::min<std::uint64_t>(capacity, size - from));
    out.Read = PReadFull(Store.LoadedFd, to, want, s.FileOffset + from);
    return out;
}

void ResetStore() {
    MutableStore.LowestChangedRow = 0;
    JournalIndexGoes();
    ResetStoreKeepingJournal();
}

void store_detail::ResetStoreKeepingJournal() {
    ++MutableStore.ChangeCount;
    Core.Window.Drop(false); // the segment files become spares: their entries are done with
    DropHeldEntries();
    ForgetFoundSegments(); // the next index may be of another file
    Core.Window.ForgetPreviousRow();
    CloseAllSegmentFiles();
    MutableStore.MostOpenSegments = 0; // found again: the limit may have changed since
    // The previous file's segment files are kept for the next load to write over, but for
    // those a journal on disk still counts on.
    for (Segment &s : MutableStore.Segments)
        if (JournalNames(s.Name))
            RetireSegmentFile(s.Name);
        else if (!s.Name.empty())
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
    ClearBytes(Core.RowBuffer, kLineBufferSize);
    r.Text = std::string_view(Core.RowBuffer, 0);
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
        CopyBytes(Core.RowBuffer, t.Bytes, t.Length);
    r.Text = std::string_view(Core.RowBuffer, t.Length);
    r.LineEnded = t.LineEnded;
    r.Overlong = t.Overlong;
    return r;
}

RowIndex ReadLoadedRows(RowIndex row, std::vector<char> &bytes) {
    if (row < 0 || row > Store.LastRow || Store.LoadedFd < 0)
        return row;
    const int k = LocateRow(row).Segment;
    const Segment &s = Store.Segments[k];
    if (!s.InFile || s.FirstRow != row || s.FileEnd < s.FileOffset ||
        (Core.Window.SegmentIndex() == k && Core.Window.Dirty()))
        return row;
    const size_t size = static_cast<size_t>(s.FileEnd - s.FileOffset);
    bytes.resize(size);
    if (PReadFull(Store.LoadedFd, bytes.data(), size, s.FileOffset) != static_cast<ssize_t>(size))
        return row;
    return std::min<RowIndex>(row + SegmentRows(k), Store.LastRow + 1);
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
    // The new text keeps the row's own line end (a file of mixed line ends stays so).
    const IndexEntry old = row <= Store.LastRow ? ReadEntry(row) : IndexEntry{};
    const char kept = KeptCodeOf(old);
    // A changed row written back with the text it holds (a row left pending after a join)
    // stays as it is: no new record, and no step that changes nothing.
    if (ChangedRowHolds(old, text, kept))
        return true;
    IndexEntry made;
    if (!AppendTextRecord(text.data(), text.size(), &made, kept))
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
    // Both halves reach the change file first; then one change of the index puts them in.
    std::vector<IndexEntry> made(2);
    const size_t head = std::min(read.Text.size(), static_cast<size_t>(column));
    char first[kLineBufferSize];
    std::memcpy(first, read.Text.data(), head);
    std::string rest(overlong ? std::string_view() : read.Text.substr(head));
    // The rest goes to the new row (an overlong row's byte for byte) with the row's own line
    // end; the start ends with the line end typed, the file's.
    const IndexEntry split = ReadEntry(row);
    bool written = overlong
                       ? CopyRowTail(split, static_cast<std::uint64_t>(column), &made[1], true)
                       : AppendTextRecord(rest.data(), rest.size(), &made[1], KeptCodeOf(split));
    if (!written || !AppendTextRecord(first, head, &made[0]))
        return false;
    bool appends = InsertAfterAppends(row);
    if (appends && row + 1 <= Store.LastRow)
        made.push_back(IndexEntry{}); // the empty final row moves on after the new row
    RowsChange c;
    c.From = row;
    c.RemoveCount = appends && row + 1 <= Store.LastRow ? 2 : 1;
    c.InsertCount = static_cast<std::int64_t>(made.size());
    c.Inserted = ListedEntries;
    c.Context = &made;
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
    // The joined row ends where the second one did, with its line end.
    if (!AppendTextRecord(joined.data(), joined.size(), &made[0], KeptCodeOf(ReadEntry(row + 1))))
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

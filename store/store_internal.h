// What the three parts of the store (rows, files, block buffer) share and nothing else uses.
#pragma once

#include "base/endian.h"
#include "base/utf8.h"
#include "store/block_buffer.h"
#include "store/change_file_internal.h"
#include "store/entry_window_internal.h"
#include "store/held_entries_internal.h"
#include "store/journal.h"
#include "store/line_store.h"
#include "store/undo.h"
#include "store/undo_history_internal.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantor {
// The one friend of the folder's state: its sources write it as MutableStore and
// MutableBlockBuffer; every other folder reads it read-only as Store and BlockBuffer. The undo
// history and the journal have owners of their own, defined only in undo.cpp and journal.cpp:
// the rest of the store reads Undo and Journal and changes them through their functions.
namespace store_detail {
struct Owner {
    static constexpr StoreState &Store = OwnedState<StoreState, Owner>::state_;
    static constexpr BlockBufferState &BlockBuffer = OwnedState<BlockBufferState, Owner>::state_;
};
} // namespace store_detail
inline constexpr StoreState &MutableStore = store_detail::Owner::Store;
inline constexpr BlockBufferState &MutableBlockBuffer = store_detail::Owner::BlockBuffer;
} // namespace vantor

namespace vantor::store_detail {

// The entries of the last few segments found in the loaded file (segments.cpp), so that a
// view that shows rows of two segments, or jumps between the ends of the file, finds each only
// once. A stretch of the loaded file is known by where it begins and how many rows it holds.
struct FoundSegment {
    std::uint64_t FileOffset = 0;
    RowIndex Rows = 0;
    std::vector<unsigned char> Entries;
    unsigned Used = 0; // when it was last used
};
struct FoundSegments {
    static constexpr int kCount = 4;
    FoundSegment Items[kCount];
    unsigned Clock = 0;
};

// The index of a file that a save has just written (nc_file.cpp). Its rows are the file's
// rows, each after the LF or NUL that ends the one before, so every segment is described by
// the file: the load of that very file after the save (the same file, untouched since) takes
// this index instead of scanning the file again.
struct WrittenIndex {
    bool Valid = false;
    FileIdentity Identity;
    std::vector<Segment> Segments;
    RowIndex LastRow = 0;
};

// What the store tells the shell (line_store.cpp): the hook the shell set (it stays over a
// reset: it is the shell's wiring), the notices kept while none is set, and the public row
// operations running (a failure inside one is reported once).
struct StoreNotices {
    StoreNoticeHook Hook = nullptr;
    std::vector<StoreNotice> Kept;
    int OperationDepth = 0;
    bool ReportedInOperation = false;
};

// The store's working state beside StoreState, one object for each of its pieces, each in its
// own file: the only instance is Core (line_store.cpp), reset with the store.
struct LineStore {
    EntryWindow Window;
    ReadAhead LoadedAhead; // for the text of the loaded file's rows
    ChangeFile Change;
    HeldEntries Held;
    UndoHistoryBuffers History;
    FoundSegments Found;
    WrittenIndex Written;
    StoreNotices Notices;
    // The buffer behind ReadRowText, cleared and filled for every row read.
    char RowBuffer[kLineBufferSize] = {};
};
extern LineStore Core;

constexpr int kEntrySize = 8;
static_assert(UndoHistoryBuffers::kEntryBytes == kEntrySize);
// Offsets are 56 bits: bytes 0-3 and 5-7 of an entry (FORMATS.md).
constexpr std::uint64_t kMaxEntryOffset = (std::uint64_t{1} << 56) - 1;
// Rows are signed 32-bit; one row is kept free for the blank final row.
constexpr std::int64_t kMaxRows = 2147483646;

struct IndexEntry {
    std::uint64_t Offset = 0;
    char Type = 'B';
};

inline void EncodeEntry(std::uint64_t offset, char type, unsigned char *out) {
    PutLe32(out, static_cast<std::uint32_t>(offset));
    out[4] = static_cast<unsigned char>(type);
    PutLe(out + 5, offset >> 32, 3);
}

inline IndexEntry DecodeEntry(const unsigned char *in) {
    IndexEntry e;
    e.Offset = GetLe32(in) | GetLe(in + 5, 3) << 32;
    e.Type = static_cast<char>(in[4]);
    if (e.Type != 'O' && e.Type != 'C')
        e = IndexEntry{}; // anything unknown (a short segment file) reads as blank
    return e;
}

IndexEntry ReadEntry(RowIndex row);
bool WriteEntry(RowIndex row, const IndexEntry &entry);
// Entries of rows [first, first + count), 8 bytes each, segment by segment; false (errno
// set) when a segment file could not be read.
bool ReadEntries(RowIndex first, RowIndex count, unsigned char *out);
// Writes the entries in place; when that fails part-way the entries as they were are put
// back (the store is damaged when even that fails). False when the rows did not change.
bool WriteEntries(RowIndex first, RowIndex count, const unsigned char *in);
RowIndex SegmentRows(int segment);
int SegmentOf(RowIndex row);
void CloseAllSegmentFiles();
// A segment file that no entry of the store uses any more.
void RetireSegmentFile(const std::string &name);
// ResetStore without telling the journal: the journal on disk keeps the state before (an undo
// across a save builds the index anew and journals the new one itself).
void ResetStoreKeepingJournal();
// Whether the row behind an entry holds no text.
bool EntryIsEmpty(const IndexEntry &entry);

// The rows [From, From + RemoveCount) give way to InsertCount rows whose entries Inserted
// gives. The segments concerned are written into new files first, and only when all of
// them are on disk does the segment table change: a failed write leaves the store as it
// was (a StoreNotice says why) and returns false.
struct RowsChange {
    RowIndex From = 0;
    RowIndex RemoveCount = 0;
    std::int64_t InsertCount = 0;
    void (*Inserted)(const void *context, std::int64_t i, unsigned char *out) = nullptr;
    const void *Context = nullptr;
    // A final row left holding text gets an empty final row after it.
    bool KeepFinalRowEmpty = false;
    // The row before a gap the change makes: it becomes a changed row that keeps its text
    // and its line end (FORMATS.md), so that no run of unchanged rows spans the gap.
    RowIndex MarkRow = -1;
};
bool ChangeRows(const RowsChange &change);
// A row operation reached `row` (Store.LowestChangedRow).
inline void NoteRowChanged(RowIndex row) {
    if (row < Store.LowestChangedRow)
        MutableStore.LowestChangedRow = row < 0 ? 0 : row;
}
// Entries for RowsChange::Inserted: blank rows, or the entries of a list.
void BlankEntries(const void *, std::int64_t, unsigned char *out);
void ListedEntries(const void *list, std::int64_t i, unsigned char *out);

// Writes a new file in the place of `target` in one step, as a save does (in place where no
// new file can be made beside it); false with the reason.
bool WriteFileSafely(const std::string &target,
                     const std::function<bool(int fd, std::string &reason)> &fill,
                     std::string &reason);

// Takes the loaded file as it is now as the one loaded (after a load, or after a file written
// in place was put back as it was).
void RecordLoadedIdentity();

// The store's rows may no longer be what the user saw (a work-file write failed where
// nothing could be put back): saving over the original is refused from now on.
void MarkIndexDamaged();
// Public row operations hold one while they work: a failure is reported once each.
struct WorkFileOperation {
    WorkFileOperation();
    ~WorkFileOperation();
    WorkFileOperation(const WorkFileOperation &) = delete;
    WorkFileOperation &operator=(const WorkFileOperation &) = delete;
};
// Rows read and written in order are served from memory: the entries of a stretch of one
// segment and the last records appended to the change file; entries written out of order
// wait in memory until many are gathered. Anything that reads a segment file or the change
// file itself flushes them first (they stay buffered when that fails, errno set).
inline bool FlushChangeFile() { return Core.Change.Flush(); }
bool FlushStoreBuffers();
// The same but for the window's entries when they are of a segment in [first, last] (which
// the caller reads through the window and rewrites), and then forgets them.
bool FlushStoreBuffersOutside(int first, int last);
void ForgetWindowOf(int first, int last);
bool AppendBlankRows(RowIndex n);
// Closes the loaded file, the change file and the open segment files.
void CloseStoreFiles();

// ---- where the segments' entries are (segments.cpp) -----------------------------------------
// Entries [from, from + count) of segment k: from its file, or found in the loaded file.
bool ReadSegmentEntries(int k, RowIndex from, RowIndex count, unsigned char *out);
// Writes `count` entries into a new segment file of this instance: its name, or empty with
// errno set (nothing is left behind then; *path names the file that failed, when one was made).
std::string WriteSegmentFile(const unsigned char *entries, RowIndex count, std::string *path);
// A segment described by the loaded file gets a segment file holding `count` entries (its
// own, changed or added to); false (errno set, nothing changed) when it could not be written.
bool GiveSegmentAFile(int k, const unsigned char *entries, RowIndex count);
// Writes entries [at, at + count) of segment k in place (a segment described by the loaded
// file first gets a file of its own); false (errno set) when that failed.
bool WriteSegmentEntriesInPlace(int k, RowIndex at, RowIndex count, const unsigned char *in);
// A segment file that a journal on disk names is never written over: its entries, with these
// written over them, go to a new file of the segment, and the old one is retired.
bool CopySegmentOnWrite(int k, RowIndex at, RowIndex count, const unsigned char *in);
// Opens segment k's file (made empty when the segment has none yet); false for a segment
// described by the loaded file, or when it cannot be opened.
bool OpenSegmentFile(int k);
// The entries of `count` rows of the loaded file, the first at offset, each next one after
// the LF or NUL that ends the one before, none at or past end; rows not found are blank.
// Returns how many were found.
RowIndex FileRowEntries(std::uint64_t offset, std::uint64_t end, RowIndex count,
                        unsigned char *out);
// The same in another file with the loaded file's bytes (a copy of it).
RowIndex FileRowEntriesOf(int fd, std::uint64_t offset, std::uint64_t end, RowIndex count,
                          unsigned char *out);
// Forgets the entries found in the loaded file (it is about to be another file).
void ForgetFoundSegments();

// ---- entries written out of order (held_entries.cpp) ----------------------------------------
inline unsigned char *HeldEntry(int segment, RowIndex row) { return Core.Held.Entry(segment, row); }
inline bool HoldEntry(int segment, RowIndex row, const unsigned char *entry) {
    return Core.Held.Hold(segment, row, entry);
}
inline void TakeHeldEntries(int k, RowIndex first, RowIndex count, unsigned char *window,
                            RowIndex *low, RowIndex *high) {
    Core.Held.Take(k, first, count, window, low, high);
}
inline void CopyHeldEntries(int k, RowIndex first, RowIndex count, unsigned char *out) {
    Core.Held.Copy(k, first, count, out);
}
inline bool FlushHeldEntries() { return Core.Held.Flush(); }
inline void DropHeldEntries() { Core.Held.Drop(); }
inline bool HoldsEntries() { return Core.Held.Any(); }

// The whole index in row order as pieces: `fileRows(offset, count)` for each run of segments
// still described by the loaded file, `entries(bytes, count)` for the entries of the others.
void ForEachIndexPiece(const std::function<void(std::uint64_t, RowIndex)> &fileRows,
                       const std::function<void(const unsigned char *, RowIndex)> &entries);
void DeleteSpareSegments();
bool OpenChangeFile(bool empty);
std::string ChangeFilePath();
// Keeps, once per loaded file, that a work file could not be written, for the user to be
// told (ReportStoreNotice).
void ReportWorkFileError(const std::string &path, int error);
// Hands a notice to the hook the shell set, or keeps it until it is taken.
void ReportStoreNotice(StoreNotice notice);

// A window of one file read in large pieces, for scanning rows in order.
class ByteWindow {
  public:
    ByteWindow(int fd, std::uint64_t size, size_t capacity = 64 * 1024);
    void SetSize(std::uint64_t size) { size_ = size; }
    std::uint64_t Size() const { return size_; }
    // Position of the first separator (LF, and NUL when nulSeparates) at or after `from`,
    // or Size() when there is none. Sets failed() on a read error.
    std::uint64_t FindSeparator(std::uint64_t from, bool nulSeparates);
    // The byte at pos, or -1 past the end.
    int ByteAt(std::uint64_t pos);
    // The bytes [from, to) for `consume`, in pieces.
    template <typename F> bool ForEachPiece(std::uint64_t from, std::uint64_t to, F consume) {
        while (from < to) {
            if (!Load(from))
                return false;
            size_t at = static_cast<size_t>(from - start_);
            size_t n = length_ - at;
            if (n > to - from)
                n = static_cast<size_t>(to - from);
            consume(buffer_.data() + at, n);
            from += n;
        }
        return true;
    }
    bool failed() const { return failed_; }
    int error() const { return error_; }

  private:
    static constexpr size_t kSmallPiece = 512;
    bool Load(std::uint64_t pos);
    int fd_;
    std::uint64_t size_;
    std::vector<char> buffer_;
    std::uint64_t start_ = 0;
    size_t length_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

// The text of the row behind an entry: [TextStart, TextEnd) in its file, without the line
// end (an O row's CR before its LF is part of the line end).
struct RowExtent {
    std::uint64_t TextEnd = 0;
    std::uint64_t End = 0; // after the separator, or TextEnd when there is none
    bool HasSeparator = false;
};
RowExtent ScanRow(ByteWindow &file, std::uint64_t offset, bool loadedFile);

// Appends bytes to a file at a position, in large pieces.
class OutBuffer {
  public:
    OutBuffer(int fd, std::uint64_t position, size_t capacity = 1 << 20);
    void Append(const char *data, size_t n);
    void Append(const std::string &s) { Append(s.data(), s.size()); }
    // Copies a stretch of another file (in the kernel where it can).
    void CopyFrom(int in, std::uint64_t offset, std::uint64_t length);
    bool Flush();
    std::uint64_t Position() const { return position_ + used_; }
    bool failed() const { return failed_; }
    int error() const { return error_; }
    void Fail(int error) {
        if (!failed_)
            failed_ = true, error_ = error;
    }

  private:
    int fd_;
    std::uint64_t position_;
    std::vector<char> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

// Appends the text of the row behind `entry`, from character `skip` on, to the change file
// as a new record; returns the new 'C' entry (false when the change file could not be
// written). The text is copied byte for byte, however long it is. keepLineEnd: the record
// keeps the line end of an unchanged row (FORMATS.md).
bool CopyRowTextToChangeFile(const IndexEntry &entry, std::uint64_t skip, IndexEntry *made,
                             ByteWindow &loaded, ByteWindow &change, OutBuffer &out,
                             bool keepLineEnd = false);
// The same through the store's own files; reported when it fails.
bool CopyRowTail(const IndexEntry &entry, std::uint64_t skip, IndexEntry *made,
                 bool keepLineEnd = false);
// Appends a record of `length` characters of text to the change file: its entry, or false.
// keptCode: the record keeps that line end (kKeptLf, ...) in place of the file's.
bool AppendTextRecord(const char *text, size_t length, IndexEntry *made, char keptCode = 0);
// Writes a row as typed (the pending row's rule): with beforeCommand, a typed final row is then
// split at its end so that an empty final row follows it.
void WriteTypedRow(RowIndex row, std::string_view text, bool beforeCommand);
// A change record that keeps a row's line end ends its text with NUL and one of these codes.
constexpr char kKeptLf = 'L', kKeptCrLf = 'R', kKeptNul = 'Z';
// The bytes a code stands for (*length of them); nullptr for no known code.
const char *KeptLineEnd(int code, size_t *length);

// The texts of the changed rows among many entries, read from the change file in the order
// they lie there when the rows were changed in no order (changed_texts.cpp).
class ChangedTexts {
  public:
    void Gather(const unsigned char *entries, RowIndex count, ByteWindow &change);
    // The record of entry i (its bytes up to the LF), when it was gathered.
    bool Find(RowIndex i, const char **text, size_t *length) const;

  private:
    std::vector<std::uint32_t> at_; // per entry: where its record begins + 1; 0: not gathered
    std::vector<std::uint32_t> length_;
    std::vector<char> arena_;
};

// Writes a whole new index in row order: runs of rows of the loaded file become segments
// described by the file (kRowsPerLoadSegment rows each), other entries go to segment files of
// kRowsPerLoadSegment entries, reusing the spare segment files of the index before it. The
// store must be reset first (one empty segment); Finish sets LastRow to the last row added.
class IndexBuilder {
  public:
    // showProgress: a load the user waits for, whose rows found so far are shown now and
    // then (waiting messages are let through) and whose rows reached are told to the
    // progress hook set by SetProgress.
    explicit IndexBuilder(bool showProgress = true);
    void SetProgress(const Progress *progress) { progress_ = progress; }
    bool Add(std::uint64_t offset, char type) {
        if (used_ == entries_.size() || inFileRun_) [[unlikely]] {
            if (!NextSegment())
                return false;
        }
        EncodeEntry(offset, type, &entries_[used_]);
        used_ += kEntrySize;
        ++rows_;
        return true;
    }
    bool AddEntries(const unsigned char *entries, size_t count);
    // `count` rows of the loaded file on fd, the first at offset, each next one after the LF
    // or NUL that ends the one before; toEnd: every row up to the end of the file. False
    // (errno set, or Problem) when the file ends first or holds too many rows.
    bool AddFileRows(int fd, std::uint64_t offset, std::int64_t count, bool toEnd = false);
    bool Finish();
    std::int64_t Rows() const { return rows_; }
    // Why the last Add or Finish failed.
    const std::string &Problem() const { return problem_; }
    // Whether the bytes of the rows added to the end of the file were valid UTF-8.
    bool ScannedUtf8() const { return utf8_.Valid(); }

  private:
    bool WriteSegment();
    bool BeginSegment();
    bool NextSegment();
    RowIndex RowsInSegment() const;
    void ShowRowsSoFar();
    std::vector<unsigned char> entries_;
    size_t used_ = 0;
    std::int64_t rows_ = 0;
    bool inFileRun_ = false;
    bool showProgress_;
    const Progress *progress_ = nullptr;
    std::string problem_;
    Utf8Check utf8_;
    std::chrono::steady_clock::time_point shown_ = std::chrono::steady_clock::now();
    int timesShown_ = 0;
};

// Adds `count` 'O' rows of the file on fd: the first at offset, each next one after the LF or
// NUL that ends the one before. False (errno set) when the file ends first or a write fails.
bool AddFileRows(IndexBuilder &index, int fd, std::uint64_t offset, std::int64_t count);

// ---- the undo history's view of the row operations (undo.cpp) -----------------------------
// The primitives below record what they change while the history records; undoing and
// redoing call them with recording off.
bool HistoryRecords();
void RecordEntriesWritten(RowIndex first, RowIndex count, const unsigned char *before,
                          const unsigned char *after);
void RecordRowsInserted(RowIndex row, RowIndex count);
// Called before the rows go: keeps their entries.
// The entries of the removed rows are read from the index at `readFrom` (-1: at row), where
// they stand before the change.
void RecordRowsDeleted(RowIndex row, RowIndex count, RowIndex readFrom = -1);
// Rows changed while this is set do not count as the step's first changed row (marking the
// row before a deleted range changed, which changes no text).
struct QuietRowChange {
    QuietRowChange();
    ~QuietRowChange();
};

// Rows inserted and removed exactly where asked: no final-row rule, nothing marked changed.
// The insertion at LastRow + 1 appends.
bool InsertEntryRows(RowIndex row, RowIndex count);
bool RemoveEntryRows(RowIndex row, RowIndex count);
// Forgets what was read ahead from the loaded file (it is about to be another file).
void ForgetLoadedReadAhead();

} // namespace vantor::store_detail

// Changes of the index that insert or remove rows. The segments concerned are written into
// new files first; the segment table takes them only when every one is on disk, so a full
// disk or a failed write leaves the store exactly as it was.
#include "store/file_io.h"
#include "store/journal.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

namespace vantor::store_detail {

namespace {

RowIndex EntryRows(const std::vector<unsigned char> &bytes) {
    return static_cast<RowIndex>(bytes.size() / kEntrySize);
}

// The entries of the rewritten segments: the rows kept before the change, the inserted
// rows, the rows kept after it, and an empty final row when one is added.
struct NewEntries {
    const RowsChange *Change = nullptr;
    std::vector<unsigned char> Before, After;
    bool BlankAdded = false;

    std::int64_t Count() const {
        return EntryRows(Before) + Change->InsertCount + EntryRows(After) + (BlankAdded ? 1 : 0);
    }
    void At(std::int64_t i, unsigned char *out) const {
        std::int64_t before = EntryRows(Before), inserted = Change->InsertCount;
        if (i < before)
            std::memcpy(out, &Before[static_cast<size_t>(i) * kEntrySize], kEntrySize);
        else if (i < before + inserted)
            Change->Inserted(Change->Context, i - before, out);
        else if (i < before + inserted + EntryRows(After))
            std::memcpy(out, &After[static_cast<size_t>(i - before - inserted) * kEntrySize],
                        kEntrySize);
        else
            EncodeEntry(0, 'B', out);
    }
    IndexEntry Last() const {
        unsigned char bytes[kEntrySize];
        At(Count() - 1, bytes);
        return DecodeEntry(bytes);
    }
};

bool ReadRows(RowIndex first, RowIndex end, std::vector<unsigned char> &out) {
    out.assign(static_cast<size_t>(std::max<RowIndex>(0, end - first)) * kEntrySize, 0);
    return end <= first || ReadEntries(first, end - first, out.data());
}

// Writes the entries [begin, end) into a new segment file of this instance; its name, or
// empty with errno set (nothing is left behind then).
std::string WriteNewSegment(const NewEntries &entries, std::int64_t begin, std::int64_t end,
                            std::string *path) {
    std::vector<unsigned char> data(static_cast<size_t>(end - begin) * kEntrySize);
    for (std::int64_t i = begin; i < end; ++i)
        entries.At(i, &data[static_cast<size_t>(i - begin) * kEntrySize]);
    return WriteSegmentFile(data.data(), static_cast<RowIndex>(end - begin), path);
}

// Puts the new segments in the place of [first, last] in the table.
void CommitSegments(int first, int last, std::vector<Segment> &made, RowIndex delta) {
    ForgetWindowOf(first, last); // its entries are in the new segments
    CloseAllSegmentFiles();      // the window is clean: the change flushed it
    std::vector<std::string> old;
    for (int k = first; k <= last; ++k)
        old.push_back(Store.Segments[k].Name);
    auto &segs = MutableStore.Segments;
    segs.erase(segs.begin() + first, segs.begin() + last + 1);
    segs.insert(segs.begin() + first, made.begin(), made.end());
    MutableStore.SegmentCount = static_cast<int>(segs.size());
    for (int k = first + static_cast<int>(made.size()); k < Store.SegmentCount; ++k)
        segs[k].FirstRow += delta;
    MutableStore.LastRow += delta;
    if (Store.LastRow < 0)
        MutableStore.LastRow = 0;
    MutableStore.LocatedSegment = 0;
    ++MutableStore.ChangeCount;
    for (const Segment &s : made)
        JournalFileWritten(s.Name);
    for (const std::string &name : old)
        RetireSegmentFile(name);
}

// Tells the undo history what the change does, as the row operations it stands for in the
// order they run: the rows removed, the rows inserted (blank, then given their entries), the
// empty final row added, the row before the gap marked. Called before the table changes,
// when nothing of the change can fail any more.
void RecordChange(const RowsChange &c, const NewEntries &entries, RowIndex from, RowIndex remove,
                  const IndexEntry &markedBefore, const IndexEntry &marked) {
    // When every row goes, the empty row that stays comes first, so that undoing never
    // passes through a store without rows; rows that replace every row come before the
    // removed ones for the same reason.
    bool blankFirst = entries.BlankAdded && entries.Count() == 1;
    if (blankFirst)
        RecordRowsInserted(Store.LastRow + 1, 1);
    bool insertFirst = remove > 0 && remove == Store.LastRow + 1 && c.InsertCount > 0;
    if (remove > 0 && !insertFirst)
        RecordRowsDeleted(from, remove);
    if (c.InsertCount > 0) {
        RecordRowsInserted(from, static_cast<RowIndex>(c.InsertCount));
        constexpr std::int64_t kPiece = 4096;
        std::vector<unsigned char> blanks(kPiece * kEntrySize), given(kPiece * kEntrySize);
        for (std::int64_t done = 0; done < c.InsertCount; done += kPiece) {
            std::int64_t n = std::min(kPiece, c.InsertCount - done);
            bool allBlank = true;
            for (std::int64_t i = 0; i < n; ++i) {
                unsigned char *at = &given[static_cast<size_t>(i) * kEntrySize];
                c.Inserted(c.Context, done + i, at);
                EncodeEntry(0, 'B', &blanks[static_cast<size_t>(i) * kEntrySize]);
                allBlank = allBlank && DecodeEntry(at).Type == 'B';
            }
            if (!allBlank)
                RecordEntriesWritten(from + static_cast<RowIndex>(done), static_cast<RowIndex>(n),
                                     blanks.data(), given.data());
        }
    }
    if (insertFirst)
        RecordRowsDeleted(from + static_cast<RowIndex>(c.InsertCount), remove, from);
    if (entries.BlankAdded && !blankFirst)
        RecordRowsInserted(static_cast<RowIndex>(Store.LastRow + 1 - remove + c.InsertCount), 1);
    if (marked.Type != markedBefore.Type || marked.Offset != markedBefore.Offset) {
        QuietRowChange quiet; // the row's text stays as it was
        unsigned char before[kEntrySize], after[kEntrySize];
        EncodeEntry(markedBefore.Offset, markedBefore.Type, before);
        EncodeEntry(marked.Offset, marked.Type, after);
        RecordEntriesWritten(c.MarkRow, 1, before, after);
    }
}

} // namespace

bool ChangeRows(const RowsChange &c) {
    WorkFileOperation operation;
    RowIndex from = std::clamp<RowIndex>(c.From, 0, Store.LastRow + 1);
    RowIndex remove = std::clamp<RowIndex>(c.RemoveCount, 0, Store.LastRow + 1 - from);
    RowIndex lowest = c.MarkRow >= 0 && c.MarkRow < from ? c.MarkRow : from;
    NoteRowChanged(lowest);
    int last = Store.SegmentCount - 1;
    int a = lowest > Store.LastRow ? last : SegmentOf(lowest);
    int b =
        remove > 0 ? SegmentOf(from + remove - 1) : (from > Store.LastRow ? last : SegmentOf(from));
    b = std::max(a, b);
    // New segment files hold entries that may point at records still buffered, and the
    // table is rebuilt below the buffered entries: they go to disk first (but those of the
    // segments rewritten here, which are read as they are in memory).
    if (!FlushStoreBuffersOutside(a, b)) {
        ReportWorkFileError(ChangeFilePath(), errno);
        return false;
    }
    RowIndex firstRow = Store.Segments[a].FirstRow;
    RowIndex endRow = b < last ? Store.Segments[b + 1].FirstRow : Store.LastRow + 1;

    NewEntries entries;
    entries.Change = &c;
    if (!ReadRows(firstRow, from, entries.Before) ||
        !ReadRows(from + remove, endRow, entries.After)) {
        ReportWorkFileError(JoinPath(Store.WorkDir, Store.Segments[a].Name), errno);
        return false;
    }
    bool atEnd = b == last;
    // The store never goes without rows: when every row goes, an empty one stays.
    bool none = entries.Count() == 0;
    if ((none && a == 0 && atEnd) ||
        (c.KeepFinalRowEmpty && atEnd && !none && !EntryIsEmpty(entries.Last())))
        entries.BlankAdded = true;
    RowIndex delta = static_cast<RowIndex>(c.InsertCount - remove + (entries.BlankAdded ? 1 : 0));
    IndexEntry markedBefore, marked;
    if (c.MarkRow >= firstRow && c.MarkRow < from && Store.LastRow + delta > 0) {
        unsigned char *slot =
            &entries.Before[static_cast<size_t>(c.MarkRow - firstRow) * kEntrySize];
        markedBefore = marked = DecodeEntry(slot);
        if (marked.Type != 'C') {
            if (!CopyRowTail(markedBefore, 0, &marked, true))
                return false;
            EncodeEntry(marked.Offset, marked.Type, slot);
        }
    }

    // A segment that would grow beyond kMaxSegmentRows is split into segments of
    // kRowsPerLoadSegment; one that becomes empty goes (unless it is the only one).
    std::int64_t total = entries.Count();
    std::int64_t chunk = total <= kMaxSegmentRows ? total : kRowsPerLoadSegment;
    bool keepOne = a == 0 && atEnd;
    std::vector<Segment> made;
    for (std::int64_t begin = 0; begin < total || (keepOne && made.empty()); begin += chunk) {
        std::int64_t end = std::min(total, begin + chunk);
        std::string path;
        std::string name = WriteNewSegment(entries, begin, end, &path);
        if (name.empty()) {
            int error = errno;
            for (const Segment &s : made)
                Io().Unlink(JoinPath(Store.WorkDir, s.Name));
            ReportWorkFileError(
                path.empty() ? JoinPath(Store.WorkDir, Store.InstanceTag + "XXXXXX") : path, error);
            return false;
        }
        Segment s;
        s.FirstRow = firstRow + static_cast<RowIndex>(begin);
        s.Name = name;
        made.push_back(s);
        if (total == 0)
            break;
    }
    if (HistoryRecords())
        RecordChange(c, entries, from, remove, markedBefore, marked);
    CommitSegments(a, b, made, delta);
    // A final row beyond the rewritten segments that holds text gets its empty row after it.
    if (c.KeepFinalRowEmpty && (!atEnd || none) && !EntryIsEmpty(ReadEntry(Store.LastRow)))
        AppendBlankRows(1);
    return true;
}

} // namespace vantor::store_detail

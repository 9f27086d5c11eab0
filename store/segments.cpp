// Where the entries of a segment lie: its segment file, or, for a segment unchanged since the
// file was loaded or saved, the loaded file itself (format: store/FORMATS.md).
#include "store/file_io.h"
#include "store/journal.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantor::store_detail {

namespace {

// nullptr (errno set) when the file did not yield all of them: rows not found are not rows
// the segment holds, and are never taken for blank ones.
const unsigned char *FindSegmentRows(const Segment &s, RowIndex rows) {
    FoundSegment *oldest = &Core.Found.Items[0];
    for (FoundSegment &f : Core.Found.Items) {
        if (f.Rows == rows && f.FileOffset == s.FileOffset && rows > 0) {
            f.Used = ++Core.Found.Clock;
            return f.Entries.data();
        }
        if (f.Used < oldest->Used)
            oldest = &f;
    }
    oldest->Entries.resize(static_cast<size_t>(rows) * kEntrySize);
    oldest->Rows = 0;
    errno = 0;
    if (FileRowEntries(s.FileOffset, s.FileEnd, rows, oldest->Entries.data()) < rows) {
        if (errno == 0)
            errno = ENODATA; // the file is shorter than when it was loaded
        return nullptr;
    }
    oldest->FileOffset = s.FileOffset;
    oldest->Rows = rows;
    oldest->Used = ++Core.Found.Clock;
    return oldest->Entries.data();
}

} // namespace

void ForgetFoundSegments() {
    for (FoundSegment &f : Core.Found.Items) {
        f.Rows = 0;
        f.Entries = std::vector<unsigned char>();
    }
}

bool ReadSegmentEntries(int k, RowIndex from, RowIndex count, unsigned char *out) {
    size_t bytes = static_cast<size_t>(count) * kEntrySize;
    if (count <= 0)
        return true;
    const Segment &s = Store.Segments[k];
    if (s.InFile) {
        const unsigned char *all = FindSegmentRows(s, SegmentRows(k));
        if (!all) {
            std::memset(out, 0, bytes);
            return false;
        }
        std::memcpy(out, all + static_cast<size_t>(from) * kEntrySize, bytes);
        return true;
    }
    std::memset(out, 0, bytes); // past the end of a short segment file the rows are blank
    errno = 0;
    if (!OpenSegmentFile(k)) {
        if (errno == 0)
            errno = EBADF;
        return false;
    }
    return PReadFull(Store.Segments[k].Handle, out, bytes,
                     static_cast<std::uint64_t>(from) * kEntrySize) >= 0;
}

std::string WriteSegmentFile(const unsigned char *entries, RowIndex count, std::string *path) {
    path->clear();
    int fd = Io().MakeTempFile(Store.WorkDir, Store.InstanceTag, path);
    if (fd < 0)
        return std::string();
    bool ok = WriteAll(fd, entries, static_cast<size_t>(count) * kEntrySize);
    int error = errno;
    if (Io().Close(fd) != 0 && ok)
        ok = false, error = errno;
    if (!ok) {
        Io().Unlink(*path);
        errno = error;
        return std::string();
    }
    return TitleOf(*path);
}

bool GiveSegmentAFile(int k, const unsigned char *entries, RowIndex count) {
    std::string path;
    std::string name = WriteSegmentFile(entries, count, &path);
    if (name.empty())
        return false;
    Segment &s = MutableStore.Segments[k];
    s.Name = name;
    s.InFile = false;
    JournalFileWritten(s.Name);
    ++MutableStore.ChangeCount;
    return true;
}

} // namespace vantor::store_detail

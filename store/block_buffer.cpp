// Cut, copy and paste of rows (by their index entries, through the cut file) and of text
// within one row.
#include "store/block_buffer.h"

#include "platform/platform.h"
#include "store/file_io.h"
#include "store/paths.h"
#include "store/store_internal.h"
#include "store/undo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vantor {

template <> BlockBufferState OwnedState<BlockBufferState, store_detail::Owner>::state_{};

using namespace store_detail;

bool ReadEditableRow(RowIndex row) {
    if (!ReadRowText(row).Overlong)
        return true;
    Plat().Beep(BEEP_EXCLAMATION);
    return false;
}

bool InsertTextInRow(RowIndex row, int index, const std::string &taken) {
    UndoStepScope step;
    RowText read = ReadRowText(row);
    if (read.Overlong) {
        Plat().Beep(BEEP_EXCLAMATION);
        return false;
    }
    int length = static_cast<int>(read.Text.size());
    if (length + static_cast<int>(taken.size()) >= kLineBufferSize) {
        Plat().Beep(BEEP_EXCLAMATION);
        return false;
    }
    index = std::clamp(index, 0, length);
    std::string text(read.Text);
    text.insert(static_cast<size_t>(index), taken);
    WriteRowText(row, text);
    MutableStore.Modified = 1;
    return true;
}

bool RemoveTextInRow(RowIndex row, int start, int n, std::string *removed) {
    UndoStepScope step;
    RowText read = ReadRowText(row);
    if (read.Overlong) {
        Plat().Beep(BEEP_EXCLAMATION);
        return false;
    }
    std::string text(read.Text);
    int length = static_cast<int>(text.size());
    start = std::clamp(start, 0, length);
    n = std::clamp(n, 0, length - start);
    if (removed)
        *removed = text.substr(static_cast<size_t>(start), static_cast<size_t>(n));
    text.erase(static_cast<size_t>(start), static_cast<size_t>(n));
    WriteRowText(row, text);
    MutableStore.Modified = 1;
    return true;
}

namespace {

std::uint64_t LoadedSize() {
    struct stat st;
    if (Store.LoadedFd < 0 || ::fstat(Store.LoadedFd, &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

} // namespace

void ResetBlockBufferState() { MutableBlockBuffer = BlockBufferState{}; }

std::string CutFilePath() { return JoinPath(Store.WorkDir, Store.InstanceTag + "CUT.INX"); }

bool CopyRowsToCutFile(RowIndex first, RowIndex n) {
    if (first < 0)
        first = 0;
    n = std::min<RowIndex>(n, Store.LastRow + 1 - first);
    int fd = OpenNewWorkFile(CutFilePath(), O_WRONLY);
    if (fd < 0) {
        ReportWorkFileError(CutFilePath(), errno);
        return false;
    }
    std::vector<unsigned char> entries(static_cast<size_t>(kRowsPerLoadSegment) * kEntrySize);
    bool ok = true;
    for (RowIndex done = 0; ok && done < n;) {
        RowIndex piece = std::min<RowIndex>(n - done, kRowsPerLoadSegment);
        // Entries that could not be read would be pasted as blank rows.
        ok = ReadEntries(first + done, piece, entries.data()) &&
             WriteAll(fd, entries.data(), static_cast<size_t>(piece) * kEntrySize);
        done += piece;
    }
    if (!ok)
        ReportWorkFileError(CutFilePath(), errno);
    Io().Close(fd);
    return ok;
}

// Each pasted row gets its own copy of the text in the change file, byte for byte and
// however long it is, so a row longer than ReadRowText shows stays whole; all pasted rows are 'C'.
void PasteRowsFromCutFile(RowIndex atRow, RowIndex first, RowIndex last) {
    RowIndex n = last - first + 1;
    if (n <= 0 || atRow < 0)
        return;
    UndoStepScope step;
    int fd = Io().Open(CutFilePath(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return;
    if (!OpenChangeFile(false)) {
        Io().Close(fd);
        return;
    }
    // The texts are copied through the change file itself, so its buffered records go first.
    if (!FlushChangeFile()) {
        ReportWorkFileError(ChangeFilePath(), errno);
        Io().Close(fd);
        return;
    }
    ByteWindow loaded(Store.LoadedFd, LoadedSize(), 64 * 1024);
    ByteWindow change(Core.Change.Fd(), Core.Change.End(), 64 * 1024);
    OutBuffer out(Core.Change.Fd(), Core.Change.End(), 256 * 1024);
    std::vector<unsigned char> entries(static_cast<size_t>(kRowsPerLoadSegment) * kEntrySize);
    std::uint64_t readAt = 0;
    bool ok = true;
    for (RowIndex done = 0; ok && done < n;) {
        RowIndex piece = std::min<RowIndex>(n - done, kRowsPerLoadSegment);
        ssize_t got =
            PReadFull(fd, entries.data(), static_cast<size_t>(piece) * kEntrySize, readAt);
        if (got < kEntrySize)
            break;
        piece = static_cast<RowIndex>(got / kEntrySize);
        readAt += static_cast<std::uint64_t>(got);
        for (RowIndex i = 0; ok && i < piece; ++i) {
            unsigned char *slot = &entries[static_cast<size_t>(i) * kEntrySize];
            IndexEntry made;
            ok = CopyRowTextToChangeFile(DecodeEntry(slot), 0, &made, loaded, change, out);
            EncodeEntry(made.Offset, made.Type, slot);
        }
        // The texts are on disk before any entry points at them.
        ok = ok && out.Flush();
        if (ok) {
            Core.Change.GrewTo(out.Position());
            RowIndex fits = std::min<RowIndex>(piece, Store.LastRow + 1 - (atRow + done));
            if (fits > 0)
                WriteEntries(atRow + done, fits, entries.data());
        }
        done += piece;
    }
    if (!ok)
        ReportWorkFileError(ChangeFilePath(), out.failed() ? out.error() : errno);
    Io().Close(fd);
}

void CutTextInRow(RowIndex row) {
    const BlockMarks &m = BlockBuffer.CutMarks;
    std::string removed;
    if (!RemoveTextInRow(row, m.Start.Column, m.End.Column - m.Start.Column, &removed))
        return;
    std::memset(MutableBlockBuffer.CutText, 0, sizeof BlockBuffer.CutText);
    std::memcpy(MutableBlockBuffer.CutText, removed.data(), removed.size());
}

void CopyTextInRow(RowIndex row) {
    RowText read = ReadRowText(row);
    const BlockMarks &m = BlockBuffer.CopyMarks;
    int length = static_cast<int>(read.Text.size());
    int start = std::clamp<int>(m.Start.Column, 0, length);
    int count = std::clamp<int>(m.End.Column - m.Start.Column, 0, length - start);
    std::memset(MutableBlockBuffer.CopyText, 0, sizeof BlockBuffer.CopyText);
    std::memcpy(MutableBlockBuffer.CopyText, read.Text.data() + start, static_cast<size_t>(count));
}

void ClearCutMarks() { MutableBlockBuffer.CutMarks.Clear(); }

void SetCutMarks(const BlockMarks &marks) { MutableBlockBuffer.CutMarks = marks; }

void SetCopyMarks(const BlockMarks &marks) { MutableBlockBuffer.CopyMarks = marks; }

void DropCopyMarks() { MutableBlockBuffer.CopyMarks.Clear(); }

} // namespace vantor

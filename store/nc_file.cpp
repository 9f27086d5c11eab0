// Loading an NC file into the store, writing the store back (save, save as, working copy),
// merging another file into it, and the NUL question.
#include "base/io.h"
#include "store/file_io.h"
#include "store/journal.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/store_internal.h"
#include "store/undo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

using namespace store_detail;

namespace {

constexpr const char *kDamagedReason =
    "a work file of the editor could not be written, so the rows it holds may no longer be "
    "the ones you see. The file is left as it was: use Save As to keep the rows under "
    "another name and check them";
constexpr const char *kChangedInPlaceReason =
    "it was changed on disk by another program after it was opened, so the rows you have "
    "not edited can no longer be read as you saw them";
constexpr int kNulQuestionCount = 6;
constexpr size_t kNulProbeBytes = 2000;

const char *LineEnd() { return Store.LfOnly ? "\n" : "\r\n"; }

std::string Reason(int error) { return std::strerror(error); }

// The file a path stands for: a save through a symbolic link replaces the file it points at.
std::string RealTarget(const std::string &path) {
    char *real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string result(real);
    std::free(real);
    return result;
}

mode_t NewFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a fill reads in place of one of its sources: while a file is written in place,
// the copy of it made before in the work directory stands for it.
struct Sources {
    int Copy = -1;
    dev_t Device = 0;
    ino_t Inode = 0;
    int operator()(int fd) const {
        struct stat st;
        if (Copy >= 0 && fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == Device &&
            st.st_ino == Inode)
            return Copy;
        return fd;
    }
};

using FillFile = std::function<bool(int fd, const Sources &sources, std::string &reason)>;

bool CannotMakeFilesIn(int error) { return error == EACCES || error == EPERM; }

// A file that may be written but whose directory takes no new file is written in place: its
// bytes are copied into the work directory first, the fill reads them from there, and a
// failure copies them back. Owner, permissions and links stay the file's own.
bool WriteInPlace(const std::string &real, const struct stat &st, const FillFile &fill,
                  std::string &reason) {
    int fd = Io().Open(real, O_RDWR);
    if (fd < 0) {
        reason = Reason(errno);
        return false;
    }
    std::string copyPath;
    int copy = Io().MakeTempFile(Store.WorkDir, Store.InstanceTag + "BK", &copyPath);
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size), at = 0;
    if (copy < 0 || !CopyBytes(fd, 0, size, copy, &at) || Io().Fsync(copy) != 0) {
        reason = "no new file can be made beside it, and it could not be copied into " +
                 Store.WorkDir + " to be written in place: " + Reason(errno);
        if (copy >= 0) {
            Io().Close(copy);
            Io().Unlink(copyPath);
        }
        Io().Close(fd);
        return false;
    }
    Sources sources{copy, st.st_dev, st.st_ino};
    // Should the editor die now, the next start puts the copy back (journal).
    JournalInPlace(copyPath);
    // While the file is emptied and written, every read of the loaded file's rows (the
    // entries of its stretches found by the fill, whatever the caches hold) goes to the copy.
    const int loadedFd = Store.LoadedFd;
    const bool copyStandsIn = sources(loadedFd) == copy;
    if (copyStandsIn) {
        MutableStore.LoadedFd = copy;
        ForgetLoadedReadAhead();
    }
    bool ok = ::ftruncate(fd, 0) == 0;
    if (!ok)
        reason = Reason(errno);
    if (ok)
        ok = fill(fd, sources, reason);
    if (ok && Io().Fsync(fd) != 0)
        ok = false, reason = Reason(errno);
    if (ok)
        JournalSaveRenames(fd); // done: the file as it is now is the saved one
    bool keptCopy = false;
    if (!ok && copyStandsIn) {
        MutableStore.LoadedFd = loadedFd;
        ForgetLoadedReadAhead();
    }
    if (!ok && !PutBack(copy, size, fd)) {
        reason += std::string(kNotPutBackReason) + "; its earlier text is kept in " + copyPath;
        keptCopy = true;
    } else if (!ok && copyStandsIn) {
        RecordLoadedIdentity(); // the loaded file holds its own bytes again
    }
    // The loaded file's bytes are gone from the file itself; the copy stands for them from
    // now on (the undo history reads the rows before the save from it).
    if (ok && copyStandsIn) {
        Io().Close(loadedFd);
        RecordLoadedIdentity();
    } else {
        Io().Close(copy);
    }
    if (!keptCopy)
        Io().Unlink(copyPath);
    if (Io().Close(fd) != 0 && ok)
        ok = false, reason = Reason(errno);
    return ok;
}

// Writes a new file beside `target` with `fill`, flushes it to disk, gives it the target's
// permission bits and puts it in the target's place in one step. On any failure the target
// is untouched and the new file is gone.
bool ReplaceFileNow(const std::string &real, const FillFile &fill, std::string &reason);

bool ReplaceFile(const std::string &target, const FillFile &fill, std::string &reason) {
    std::string real = RealTarget(target);
    // The next start finds a temporary file left beside the target by the journal.
    JournalSaveBegins(real);
    bool ok = ReplaceFileNow(real, fill, reason);
    JournalSaveEnds();
    return ok;
}

bool ReplaceFileNow(const std::string &real, const FillFile &fill, std::string &reason) {
    struct stat st;
    bool exists = ::stat(real.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        reason = "it is not a regular file";
        return false;
    }
    if (exists && ::access(real.c_str(), W_OK) != 0) {
        reason = Reason(errno);
        return false;
    }
    // The new copy is made, written and renamed through the folder's descriptor and its own,
    // never by its name again: whatever another user puts under that name meanwhile is
    // neither written through nor renamed over the target.
    std::string dir = DirectoryOf(real);
    std::string folder = dir.empty() ? "." : dir;
    int dirFd = Io().Open(folder, O_RDONLY | O_DIRECTORY);
    std::string temp;
    int fd = dirFd < 0 ? -1 : Io().MakeTempFileAt(dirFd, folder, Store.InstanceTag + "DX", &temp);
    if (fd < 0) {
        int error = errno;
        if (dirFd >= 0)
            Io().Close(dirFd);
        if (exists && CannotMakeFilesIn(error))
            return WriteInPlace(real, st, fill, reason);
        reason = "no new file can be made in " + folder + ": " + Reason(error);
        return false;
    }
    struct stat written;
    bool ok = Io().Fstat(fd, &written) == 0;
    if (!ok)
        reason = Reason(errno);
    if (ok)
        ok = fill(fd, Sources{}, reason);
    if (ok && Io().Fsync(fd) != 0)
        ok = false, reason = Reason(errno);
    if (ok && Io().Fchmod(fd, exists ? (st.st_mode & 07777) : NewFileMode()) != 0)
        ok = false, reason = Reason(errno);
    if (ok && exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()))
        (void)!::fchown(fd, st.st_uid, st.st_gid); // keeps the owner where we may
    if (ok)
        JournalSaveRenames(fd);
    if (Io().Close(fd) != 0 && ok)
        ok = false, reason = Reason(errno);
    struct stat named;
    if (ok && (Io().StatAt(dirFd, temp, &named) != 0 || named.st_dev != written.st_dev ||
               named.st_ino != written.st_ino))
        ok = false, reason = "its new copy " + temp + " was replaced by another file";
    if (ok && Io().RenameAt(dirFd, temp, real) != 0)
        ok = false, reason = Reason(errno);
    if (!ok) {
        Io().UnlinkAt(dirFd, temp);
        Io().Close(dirFd);
        return false;
    }
    ::fsync(dirFd);
    Io().Close(dirFd);
    return true;
}

std::uint64_t FileSize(int fd) {
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

std::uint64_t LoadedFileSize() { return FileSize(Store.LoadedFd); }

// Reads the rows' entries in order, a segment at a time.
class EntryCursor {
  public:
    IndexEntry At(RowIndex row) {
        if (row < first_ || row >= first_ + count_) {
            int k = LocateRow(row).Segment;
            first_ = row;
            count_ = SegmentRows(k) - (row - Store.Segments[k].FirstRow);
            if (count_ > Store.LastRow + 1 - row)
                count_ = Store.LastRow + 1 - row;
            bytes_.resize(static_cast<size_t>(count_) * kEntrySize);
            if (!ReadEntries(first_, count_, bytes_.data()) && error_ == 0)
                error_ = errno != 0 ? errno : EIO;
        }
        return DecodeEntry(&bytes_[static_cast<size_t>(row - first_) * kEntrySize]);
    }
    // The errno of the first read that failed, 0 while every read worked: entries not read
    // are no rows to write.
    int Error() const { return error_; }

  private:
    RowIndex first_ = 0, count_ = 0;
    int error_ = 0;
    std::vector<unsigned char> bytes_;
};

// The text of a changed row in the change file, and the line end it is saved with: its own
// when its record keeps one (a row that was only moved next to other rows), else the file's.
struct ChangedRow {
    std::uint64_t TextEnd = 0;
    const char *LineEnd = nullptr;
    size_t LineEndLength = 0;
};

ChangedRow ChangedRowAt(ByteWindow &change, std::uint64_t offset, const char *lineEnd,
                        size_t lineEndLength) {
    ChangedRow r{ScanRow(change, offset, false).TextEnd, lineEnd, lineEndLength};
    if (r.TextEnd >= offset + 2 && change.ByteAt(r.TextEnd - 2) == 0) {
        if (const char *kept = KeptLineEnd(change.ByteAt(r.TextEnd - 1), &r.LineEndLength))
            r.LineEnd = kept;
        else
            r.LineEndLength = lineEndLength;
        r.TextEnd -= 2;
    }
    return r;
}

// The rows the user changed or inserted, in order, each with its line end: what is left to
// save once the unedited rows can no longer be read from the loaded file.
bool WriteEditedRows(int fd, std::string &reason) {
    if (!FlushStoreBuffers()) {
        // The work directory failed, not the file saved: say which.
        reason = "the edited rows could not be written to the work directory " + Store.WorkDir +
                 " first: " + Reason(errno);
        return false;
    }
    ByteWindow change(Core.Change.Fd(), Core.Change.End(), 64 * 1024);
    OutBuffer out(fd, 0);
    const char *lineEnd = LineEnd();
    size_t lineEndLength = std::strlen(lineEnd);
    EntryCursor entries;
    for (RowIndex row = 0; row <= Store.LastRow && !out.failed() && !change.failed(); ++row) {
        IndexEntry e = entries.At(row);
        if (entries.Error() != 0) {
            reason = Reason(entries.Error());
            return false;
        }
        bool final = row == Store.LastRow;
        if (e.Type == 'C') {
            ChangedRow r = ChangedRowAt(change, e.Offset, lineEnd, lineEndLength);
            if (final && r.TextEnd == e.Offset)
                continue;
            change.ForEachPiece(e.Offset, r.TextEnd,
                                [&](const char *p, size_t n) { out.Append(p, n); });
            out.Append(r.LineEnd, r.LineEndLength);
        } else if (e.Type == 'B' && !final) {
            out.Append(lineEnd, lineEndLength);
        }
    }
    if (!out.Flush() || change.failed()) {
        reason = Reason(out.failed() ? out.error() : change.error());
        return false;
    }
    return true;
}

// Gathers the written file's index while the writer writes: each row written is one row of
// the file. A new segment begins where an old one does, unless both fit in one.
class WrittenIndexPlan {
  public:
    void BeginRows(RowIndex first, RowIndex count, std::uint64_t position) {
        if (index_.Segments.empty() ||
            first + count - index_.Segments.back().FirstRow > kRowsPerLoadSegment) {
            Segment s;
            s.FirstRow = first;
            s.InFile = true;
            s.FileOffset = position;
            index_.Segments.push_back(s);
        }
    }
    // lastRow: the row of the written file's end (after its last line end).
    void Finish(RowIndex lastRow, std::uint64_t size, int fd) {
        std::vector<Segment> &segs = index_.Segments;
        if (size == 0 || segs.empty())
            return;
        if (lastRow + 1 - segs.back().FirstRow > kMaxSegmentRows) {
            Segment s;
            s.FirstRow = lastRow;
            s.InFile = true;
            s.FileOffset = size;
            segs.push_back(s);
        }
        for (size_t i = 0; i + 1 < segs.size(); ++i)
            segs[i].FileEnd = segs[i + 1].FileOffset;
        segs.back().FileEnd = size;
        index_.LastRow = lastRow;
        index_.Identity = IdentityOfFd(fd);
        index_.Valid = index_.Identity.Exists && index_.Identity.Size == size;
    }
    // The plan becomes the index that the next load of the file takes.
    void Keep() {
        if (index_.Valid)
            Core.Written = std::move(index_);
    }

  private:
    WrittenIndex index_;
};

// Takes the index a save gathered when the file just opened (identity `loaded`) is that very
// file, untouched since.
bool TakeWrittenIndex(const FileIdentity &loaded) {
    WrittenIndex w = std::move(Core.Written);
    Core.Written = WrittenIndex{};
    if (!w.Valid || !(w.Identity == loaded))
        return false;
    MutableStore.Segments = std::move(w.Segments);
    MutableStore.SegmentCount = static_cast<int>(Store.Segments.size());
    MutableStore.LocatedSegment = 0;
    MutableStore.LastRow = w.LastRow;
    DeleteSpareSegments(); // the segment files of the index before it are done with
    return true;
}

// The row count on the status line is brought up to date now and then: every change of it
// may cost a repaint of the status line.
class ProgressClock {
  public:
    bool Due() {
        auto now = std::chrono::steady_clock::now();
        if (now - shown_ < std::chrono::milliseconds(100))
            return false;
        shown_ = now;
        return true;
    }

  private:
    std::chrono::steady_clock::time_point shown_{};
};

// The first entry of segment k.
IndexEntry FirstEntryOf(int k) {
    const Segment &s = Store.Segments[k];
    if (s.InFile)
        return IndexEntry{s.FileOffset, 'O'};
    unsigned char bytes[kEntrySize];
    ReadEntries(s.FirstRow, 1, bytes);
    return DecodeEntry(bytes);
}

// Segment k is a stretch of the loaded file that the writer copies as it is (the last one,
// which holds the final row, is written row by row).
bool IsStretch(int k) {
    const Segment &t = Store.Segments[k];
    return t.InFile && t.FirstRow + SegmentRows(k) - 1 < Store.LastRow;
}

// The text of a changed row's record (as the change file holds it, without its LF) and the
// line end it is saved with: its own when the record keeps one, else the file's.
void SplitKeptLineEnd(const char *record, size_t *length, const char **lineEnd,
                      size_t *lineEndLength) {
    if (*length >= 2 && record[*length - 2] == 0) {
        size_t kept = 0;
        if (const char *own = KeptLineEnd(static_cast<unsigned char>(record[*length - 1]), &kept))
            *lineEnd = own, *lineEndLength = kept;
        *length -= 2;
    }
}

// The one writer behind Save, Save As and the working copy, reading the unchanged rows from
// `loaded`. Every row before the final row is written as its text and exactly one line end:
// an unchanged row keeps its own bytes up to and including its separator, however far that
// lies, and gets the file's line end when it has none; the final row is written only when
// it holds text. A segment still described by the loaded file is one stretch of it, copied
// as it is.
bool WriteStoreRows(int fd, int loaded, const Progress &progress, std::string &reason,
                    WrittenIndexPlan *plan = nullptr) {
    // The rows are read from the work files themselves; what is buffered for them goes
    // there first. When that fails nothing is lost: it stays buffered.
    if (!FlushStoreBuffers()) {
        // The work directory failed, not the file saved: say which.
        reason = "the edited rows could not be written to the work directory " + Store.WorkDir +
                 " first: " + Reason(errno);
        return false;
    }
    std::uint64_t sourceSize = FileSize(loaded);
    ByteWindow source(loaded, sourceSize, 256 * 1024);
    ByteWindow change(Core.Change.Fd(), Core.Change.End(), 64 * 1024);
    OutBuffer out(fd, 0);
    const char *lineEnd = LineEnd();
    size_t lineEndLength = std::strlen(lineEnd);
    std::uint64_t runStart = 0, runEnd = 0;

    auto flushRun = [&] {
        std::uint64_t length = runEnd - runStart;
        if (length == 0)
            return;
        if (length < 64 * 1024)
            source.ForEachPiece(runStart, runEnd,
                                [&](const char *p, size_t n) { out.Append(p, n); });
        else
            out.CopyFrom(loaded, runStart, length);
        runStart = runEnd = 0;
    };
    auto addToRun = [&](std::uint64_t from, std::uint64_t to) {
        if (runEnd == from && runEnd > runStart) {
            runEnd = to;
            return;
        }
        flushRun();
        runStart = from, runEnd = to;
    };

    bool finalWritten = false;
    ProgressClock clock;
    // The entries of the segments from one that changed on, as many as kChunkRows rows, and
    // the texts of their changed rows. The last segment, when it is described by the loaded
    // file, is found before anything is written (a save in place writes over that file).
    constexpr RowIndex kChunkRows = 128 * 1024;
    std::vector<unsigned char> chunk, lastSegment;
    RowIndex chunkFirst = 0, chunkRows = 0;
    ChangedTexts texts;
    // Entries that could not be read are no blank rows: the save is refused.
    bool entriesRead = true;
    int readError = 0;
    const int last = Store.SegmentCount - 1;
    if (Store.Segments[last].InFile) {
        lastSegment.resize(static_cast<size_t>(SegmentRows(last)) * kEntrySize);
        if (!ReadEntries(Store.Segments[last].FirstRow, SegmentRows(last), lastSegment.data()))
            entriesRead = false, readError = errno;
    }
    auto loadChunk = [&](int k) {
        chunkFirst = Store.Segments[k].FirstRow;
        if (k == last && Store.Segments[last].InFile) {
            chunk = lastSegment;
            chunkRows = SegmentRows(last);
            texts.Gather(chunk.data(), 0, change);
            return;
        }
        chunkRows = 0;
        for (int j = k; j < Store.SegmentCount; ++j) {
            RowIndex c = SegmentRows(j);
            if (j > k && (Store.Segments[j].InFile || chunkRows + c > kChunkRows))
                break;
            chunkRows += c;
        }
        chunk.resize(static_cast<size_t>(chunkRows) * kEntrySize);
        if (!ReadEntries(chunkFirst, chunkRows, chunk.data()))
            entriesRead = false, readError = errno;
        texts.Gather(chunk.data(), chunkRows, change);
    };

    for (int k = 0; k < Store.SegmentCount && !out.failed(); ++k) {
        const Segment &s = Store.Segments[k];
        RowIndex first = s.FirstRow;
        RowIndex count = std::min<RowIndex>(SegmentRows(k), Store.LastRow + 1 - first);
        if (count <= 0)
            continue;
        if (plan)
            plan->BeginRows(first, count, out.Position() + (runEnd - runStart));
        if (first > 0 && progress.Row && clock.Due())
            progress.ReportRow(first);
        if (IsStretch(k)) {
            // Rows unchanged since loading: the stretch of the file they are.
            if (s.FileOffset > s.FileEnd || s.FileEnd > sourceSize) {
                reason = "the file was changed on disk by another program";
                return false;
            }
            addToRun(s.FileOffset, s.FileEnd);
            continue;
        }
        if (first < chunkFirst || first + count > chunkFirst + chunkRows)
            loadChunk(k);
        if (!entriesRead) {
            reason = Reason(readError);
            return false;
        }
        const unsigned char *bytes =
            chunk.data() + static_cast<size_t>(first - chunkFirst) * kEntrySize;
        RowIndex inChunk = first - chunkFirst;
        IndexEntry following =
            first + count < chunkFirst + chunkRows
                ? DecodeEntry(bytes + static_cast<size_t>(count) * kEntrySize)
                : (k + 1 < Store.SegmentCount ? FirstEntryOf(k + 1) : IndexEntry{});
        for (RowIndex i = 0; i < count; ++i) {
            bool final = first + i == Store.LastRow;
            IndexEntry e = DecodeEntry(bytes + static_cast<size_t>(i) * kEntrySize);
            const char *text = nullptr;
            size_t length = 0;
            if (e.Type == 'O') {
                if (e.Offset > sourceSize) {
                    reason = "the file was changed on disk by another program";
                    return false;
                }
                IndexEntry next =
                    final ? IndexEntry{}
                          : (i + 1 < count
                                 ? DecodeEntry(bytes + static_cast<size_t>(i + 1) * kEntrySize)
                                 : following);
                RowExtent r;
                if (next.Type == 'O' && next.Offset > e.Offset && next.Offset <= sourceSize) {
                    // Unchanged neighbours are neighbours in the file too (DeleteRows marks
                    // the row before a gap as changed), so the row ends where the next begins.
                    r.End = next.Offset;
                    r.HasSeparator = true;
                } else {
                    r = ScanRow(source, e.Offset, true);
                    if (final && r.TextEnd == e.Offset)
                        continue;
                }
                finalWritten = final;
                addToRun(e.Offset, r.End);
                if (!r.HasSeparator) {
                    flushRun();
                    out.Append(lineEnd, lineEndLength);
                }
            } else if (e.Type == 'C' && texts.Find(inChunk + i, &text, &length)) {
                const char *end = lineEnd;
                size_t endLength = lineEndLength;
                SplitKeptLineEnd(text, &length, &end, &endLength);
                if (final && length == 0)
                    continue;
                finalWritten = final;
                flushRun();
                out.Append(text, length);
                out.Append(end, endLength);
            } else if (e.Type == 'C') {
                ChangedRow r = ChangedRowAt(change, e.Offset, lineEnd, lineEndLength);
                if (final && r.TextEnd == e.Offset)
                    continue;
                finalWritten = final;
                flushRun();
                change.ForEachPiece(e.Offset, r.TextEnd,
                                    [&](const char *p, size_t n) { out.Append(p, n); });
                out.Append(r.LineEnd, r.LineEndLength);
            } else if (!final) {
                flushRun();
                out.Append(lineEnd, lineEndLength);
            }
            if (source.failed() || change.failed()) {
                reason = Reason(source.failed() ? source.error() : change.error());
                return false;
            }
        }
    }
    flushRun();
    if (!out.Flush() || source.failed()) {
        reason = Reason(out.failed() ? out.error() : source.error());
        if (out.error() == ENODATA)
            reason = "the file was changed on disk by another program";
        return false;
    }
    if (plan)
        plan->Finish(finalWritten ? Store.LastRow + 1 : Store.LastRow, out.Position(), fd);
    return true;
}

// The file's line end, given to rows that have none of their own (new rows): the one most of
// the rows in its first bytes end with, the first one met when as many end with each. A CR
// elsewhere (in a comment) says nothing. LF when no row ends there.
bool FirstBytesEndRowsWithLf(const char *bytes, size_t n) {
    size_t lf = 0, crLf = 0;
    int first = 0; // 1: LF, 2: CR LF
    for (const char *p = bytes, *end = bytes + n;
         (p = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p) {
        bool cr = p > bytes && p[-1] == '\r';
        ++(cr ? crLf : lf);
        if (first == 0)
            first = cr ? 2 : 1;
    }
    return lf != crLf ? lf > crLf : first != 2;
}

// A load that failed: nothing is loaded, and no file is current.
Status NotOpened(std::string path, std::string why) {
    MutableStore.FileOpen = 0;
    MutableStore.CurrentFile.clear();
    return Status::Failure(Status::Kind::Open, std::move(path), std::move(why));
}

// A save that failed: the file is as it was. Refused: nothing was written.
Status NotSaved(const std::string &path, std::string why, Status::Kind what = Status::Kind::Write) {
    return Status::Failure(what, path, std::move(why));
}

// Whether the file's last byte ends a row (LF or NUL): the final row is then the empty one
// at its end. Found without reading the rows of the last segment.
bool EndsWithLineEnd(int fd) {
    std::uint64_t size = FileSize(fd);
    char last = 0;
    if (size == 0)
        return true;
    if (PReadFull(fd, &last, 1, size - 1) != 1)
        return RowIsEmpty(Store.LastRow);
    return last == '\n' || last == '\0';
}

// Builds the index of the file open on fd: one row at the start of the file and one after
// every LF or NUL, the segments described by the file itself (nothing is written).
bool BuildIndex(int fd, bool scan, const Progress &progress, std::string &problem) {
    IndexBuilder index;
    index.SetProgress(&progress);
    if (!index.AddFileRows(fd, 0, 1, scan) || !index.Finish()) {
        problem = index.Problem().empty() ? Reason(errno) : index.Problem();
        return false;
    }
    if (scan)
        MutableStore.LoadedUtf8 = index.ScannedUtf8();
    return true;
}

} // namespace

bool store_detail::WriteFileSafely(const std::string &target,
                                   const std::function<bool(int fd, std::string &reason)> &fill,
                                   std::string &reason) {
    return ReplaceFile(
        target, [&](int fd, const Sources &, std::string &why) { return fill(fd, why); }, reason);
}

// ---- loading -------------------------------------------------------------------------------

NulAnswer CheckForNulls(const LoadOptions &options) {
    constexpr NulAnswer kNone = NulAnswer::Keep;
    if (!HasText(Store.CurrentFile) || !FileExists(Store.CurrentFile))
        return kNone;
    // A FIFO or device is not waited on; LoadFile refuses it.
    int fd = Io().Open(Store.CurrentFile, O_RDONLY | O_NONBLOCK);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        Io().Close(fd);
        return kNone;
    }
    if (fd < 0)
        return kNone;
    char probe[kNulProbeBytes];
    ssize_t n = PReadFull(fd, probe, sizeof probe, 0);
    Io().Close(fd);
    if (n <= 0)
        return kNone;
    int nuls = 0;
    for (ssize_t i = 0; i < n && nuls < kNulQuestionCount; ++i)
        nuls += probe[i] == '\0';
    MutableStore.LfOnly = FirstBytesEndRowsWithLf(probe, static_cast<size_t>(n));
    if (nuls < kNulQuestionCount || !options.AskAboutNulls)
        return kNone;
    NulAnswer answer = options.AskAboutNulls(Store.CurrentFile);
    if (answer != NulAnswer::Strip)
        return answer;
    // The stripped text replaces the file in one step; the file is never missing.
    std::string reason;
    int source = Io().Open(Store.CurrentFile, O_RDONLY);
    if (source < 0) {
        reason = Reason(errno);
    } else {
        bool ok = ReplaceFile(
            Store.CurrentFile,
            [&](int out, const Sources &sources, std::string &why) {
                std::vector<char> buffer(1 << 20);
                OutBuffer sink(out, 0);
                int in = sources(source);
                for (std::uint64_t at = 0;;) {
                    ssize_t got = RetryInterrupted(
                        [&] { return Io().PRead(in, buffer.data(), buffer.size(), at); });
                    if (got < 0) {
                        why = Reason(errno);
                        return false;
                    }
                    if (got == 0)
                        break;
                    at += static_cast<std::uint64_t>(got);
                    const char *p = buffer.data();
                    const char *end = p + got;
                    while (p < end) {
                        const char *nul = static_cast<const char *>(std::memchr(p, 0, end - p));
                        const char *stop = nul ? nul : end;
                        sink.Append(p, static_cast<size_t>(stop - p));
                        p = nul ? nul + 1 : end;
                    }
                }
                if (!sink.Flush()) {
                    why = Reason(sink.error());
                    return false;
                }
                return true;
            },
            reason);
        Io().Close(source);
        if (ok)
            return answer;
    }
    if (options.Note)
        options.Note(Status::Failure(Status::Kind::Write, Store.CurrentFile, reason));
    return NulAnswer::Keep;
}

Status LoadFile(const LoadOptions &options) {
    if (CheckForNulls(options) == NulAnswer::Cancel) {
        // Nothing is loaded: a store closed for a reload has no file, and so no history.
        if (Undo.ReloadPending)
            StartOrContinueUndoHistory(false);
        return Status::Failure(Status::Kind::Cancelled, Store.CurrentFile, "");
    }
    // A reload after a save or merge goes on with the history, and so with the change file
    // whose records the history points at.
    const bool keepChanges = Undo.ReloadPending;
    BeginUndoLoading();
    CloseStoreFiles();
    MutableStore.LastRow = 0;
    MutableStore.PendingRow = -1;
    MutableStore.WorkFileErrorShown = false;
    MutableStore.IndexDamaged = false;

    const std::string &path = Store.CurrentFile;
    int fd = -1;
    bool readOnly = false;
    std::string why;
    if (HasText(path)) {
        // Never blocks: a FIFO or device is opened only to be refused.
        int flags = O_NONBLOCK | (FileExists(path) ? O_RDWR : (O_RDWR | O_CREAT | O_EXCL));
        fd = Io().Open(path, flags, 0666);
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM) && FileExists(path)) {
            fd = Io().Open(path, O_RDONLY | O_NONBLOCK);
            readOnly = fd >= 0;
        }
        if (fd < 0)
            why = Reason(errno);
    }
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        Io().Close(fd);
        fd = -1;
        why = "it is not a regular file";
    }
    if (fd < 0) {
        Status failed = NotOpened(path, why);
        StartOrContinueUndoHistory(false);
        return failed;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // A read-only file is viewed only; the next file is edited again unless the editor was
    // started view-only.
    if (readOnly || options.ViewOnly) {
        MutableStore.ViewOnly = 1;
        MutableStore.ViewOnlyForFile = true;
    } else if (Store.ViewOnlyForFile) {
        MutableStore.ViewOnly = Store.StartedViewOnly;
        MutableStore.ViewOnlyForFile = false;
    }
    if (readOnly && !Store.StartedViewOnly && !options.ViewOnly && options.Note)
        options.Note(Status::Failure(Status::Kind::ReadOnly, path, ""));
    if (static_cast<std::uint64_t>(st.st_size) > kMaxEntryOffset) {
        Io().Close(fd);
        Status failed = NotOpened(path, "it is too large");
        StartOrContinueUndoHistory(false);
        return failed;
    }
    // A new or empty file holds one line end from now on; it is the end of the one row.
    bool empty = st.st_size == 0;
    if (empty)
        PWriteAll(fd, LineEnd(), std::strlen(LineEnd()), 0);

    // Taken before the load: a version renamed over the file or written into it while a long
    // load goes on is then found by the next check, as any later change is.
    FileIdentity loadedAtOpen = IdentityOfFd(fd);
    FileIdentity pathAtOpen = IdentityOfPath(path);

    MutableStore.FileOpen = 1;
    OpenChangeFile(!keepChanges);
    options.progress.ReportPhase(ProgressPhase::Loading);
    options.progress.ReportRow(0);
    std::string problem;
    MutableStore.LoadedFd = fd; // the rows found so far are shown while a long load goes on
    if (empty)
        MutableStore.LoadedUtf8 = true;
    if (!TakeWrittenIndex(IdentityOfFd(fd)) && !BuildIndex(fd, !empty, options.progress, problem)) {
        CloseStoreFiles();
        MutableStore.LastRow = 0;
        Status failed = NotOpened(path, problem);
        options.progress.ReportPhase(ProgressPhase::Ended);
        StartOrContinueUndoHistory(false);
        return failed;
    }
    MutableStore.LoadedFd = fd;
    MutableStore.LoadedIdentity = loadedAtOpen;
    MutableStore.PathIdentity = pathAtOpen;
    MutableStore.LocatedSegment = 0;
    if (!EndsWithLineEnd(fd))
        AppendBlankRows(1); // a blank final row follows a last line without a line end
    StartOrContinueUndoHistory(true);
    options.progress.ReportPhase(ProgressPhase::Ended);
    return Status::Ok();
}

Status StripNulls(const std::string &source, const std::string &target) {
    int in = Io().Open(source, O_RDONLY);
    if (in < 0)
        return Status::FromErrno(Status::Kind::Open, source, errno);
    int out = Io().Open(target, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0) {
        Status failed = Status::FromErrno(Status::Kind::Open, target, errno);
        Io().Close(in);
        return failed;
    }
    std::vector<char> buffer(1 << 20);
    OutBuffer sink(out, 0);
    bool ok = true;
    int error = 0;
    for (;;) {
        ssize_t got = RetryInterrupted([&] { return Io().Read(in, buffer.data(), buffer.size()); });
        if (got <= 0) {
            ok = got == 0;
            error = ok ? 0 : errno;
            break;
        }
        for (ssize_t i = 0; i < got; ++i)
            if (buffer[static_cast<size_t>(i)] != '\0')
                sink.Append(&buffer[static_cast<size_t>(i)], 1);
    }
    if (ok && !(sink.Flush() && Io().Fsync(out) == 0))
        ok = false, error = sink.failed() ? sink.error() : errno;
    if (Io().Close(out) != 0 && ok)
        ok = false, error = errno;
    Io().Close(in);
    if (!ok) {
        Io().Unlink(target);
        return Status::FromErrno(Status::Kind::Write, target, error != 0 ? error : EIO);
    }
    Io().Unlink(source);
    return Status::Ok();
}

Status MoveFileContents(const std::string &source, const std::string &target) {
    if (!FileExists(source))
        return Status::FromErrno(Status::Kind::Open, source, ENOENT);
    std::string real = RealTarget(target);
    if (Io().Rename(source, real) == 0)
        return Status::Ok();
    // Another file system: copy beside the target, then take its place.
    int in = Io().Open(source, O_RDONLY);
    if (in < 0)
        return Status::FromErrno(Status::Kind::Open, source, errno);
    struct stat st;
    std::uint64_t size = ::fstat(in, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    std::string reason;
    bool ok = ReplaceFile(
        target,
        [&](int out, const Sources &sources, std::string &why) {
            std::uint64_t at = 0;
            if (!CopyBytes(sources(in), 0, size, out, &at)) {
                why = Reason(errno);
                return false;
            }
            return true;
        },
        reason);
    Io().Close(in);
    if (!ok)
        return Status::Failure(Status::Kind::Write, target, reason);
    Io().Unlink(source);
    return Status::Ok();
}

// ---- saving --------------------------------------------------------------------------------

Status SaveFile(const Progress &progress) {
    WritePendingRow(true);
    if (!Store.FileOpen || Store.LoadedFd < 0)
        return NotSaved(Store.CurrentFile, "", Status::Kind::NoFile);
    if (Store.IndexDamaged || CheckLoadedFile() == DiskChange::ChangedInPlace)
        return NotSaved(Store.CurrentFile,
                        Store.IndexDamaged ? kDamagedReason : kChangedInPlaceReason,
                        Status::Kind::Refused);
    progress.ReportPhase(ProgressPhase::Saving);
    std::string reason;
    WrittenIndexPlan plan;
    bool ok = ReplaceFile(
        Store.CurrentFile,
        [&plan, &progress](int fd, const Sources &sources, std::string &why) {
            return WriteStoreRows(fd, sources(Store.LoadedFd), progress, why, &plan);
        },
        reason);
    if (!ok)
        return NotSaved(Store.CurrentFile, reason);
    plan.Keep();
    MutableStore.Modified = 0;
    if (Store.MergeBackup.Set) {
        if (FileExists(Store.MergeBackup.BackupPath))
            Io().Unlink(Store.MergeBackup.BackupPath);
        MutableStore.MergeBackup = MergeBackupState{};
    }
    return Status::Ok();
}

Status SaveFileAs(const std::string &path) {
    WritePendingRow(true);
    if (!Store.FileOpen || Store.LoadedFd < 0)
        return NotSaved(path, "", Status::Kind::NoFile);
    if (CheckLoadedFile() == DiskChange::ChangedInPlace)
        return NotSaved(path,
                        "its rows come from " + Store.CurrentFile +
                            ", which was changed on disk by another program after it was "
                            "opened: the rows you have not edited can no longer be read as "
                            "you saw them",
                        Status::Kind::Refused);
    std::string reason;
    WrittenIndexPlan plan;
    bool ok = ReplaceFile(
        path,
        [&plan](int fd, const Sources &sources, std::string &why) {
            return WriteStoreRows(fd, sources(Store.LoadedFd), Progress{}, why, &plan);
        },
        reason);
    if (!ok)
        return NotSaved(path, reason);
    plan.Keep();
    MutableStore.Modified = 0;
    return Status::Ok();
}

Status CheckOutputPath(const std::string &path) {
    struct stat link, file;
    if (::lstat(path.c_str(), &link) != 0)
        return Status::Ok(); // made new by the save
    if (S_ISLNK(link.st_mode)) {
        if (link.st_uid != ::geteuid())
            return NotSaved(path, "it is a link made by another user", Status::Kind::Refused);
        if (::stat(path.c_str(), &file) != 0)
            return Status::Ok();
        if (file.st_uid != ::geteuid())
            return NotSaved(path, "it is a link to another user's file", Status::Kind::Refused);
    } else {
        file = link;
    }
    if (!S_ISREG(file.st_mode))
        return NotSaved(path, "it is not a regular file", Status::Kind::Refused);
    return Status::Ok();
}

Status SaveEditedRowsAs(const std::string &path) {
    WritePendingRow(true);
    if (!Store.FileOpen)
        return NotSaved(path, "", Status::Kind::NoFile);
    std::string reason;
    bool ok = ReplaceFile(
        path, [](int fd, const Sources &, std::string &why) { return WriteEditedRows(fd, why); },
        reason);
    if (!ok)
        return NotSaved(path, reason);
    return Status::Ok();
}

Status SaveWorkingCopy(std::string *copyPath, const Progress &progress) {
    copyPath->clear();
    WritePendingRow(true);
    if (!Store.FileOpen || Store.LoadedFd < 0)
        return NotSaved(Store.CurrentFile, "", Status::Kind::NoFile);
    std::string reason;
    std::string path;
    bool ok = CheckLoadedFile() != DiskChange::ChangedInPlace;
    if (!ok)
        reason = kChangedInPlaceReason;
    if (ok)
        path = Io().MakeTemp(Store.WorkDir, Store.InstanceTag + "DX");
    if (ok && path.empty())
        ok = false, reason = Reason(errno);
    int fd = ok ? Io().Open(path, O_WRONLY | O_TRUNC) : -1;
    if (ok && fd < 0)
        ok = false, reason = Reason(errno);
    if (ok)
        ok = WriteStoreRows(fd, Store.LoadedFd, progress, reason);
    if (fd >= 0 && Io().Close(fd) != 0 && ok)
        ok = false, reason = Reason(errno);
    if (!ok) {
        if (!path.empty())
            Io().Unlink(path);
        return NotSaved(Store.CurrentFile, reason);
    }
    MutableStore.WorkingCopyPath = path;
    *copyPath = path;
    return Status::Ok();
}

// ---- merging -------------------------------------------------------------------------------

namespace {

// Copies the merged file with every line end (LF or CR LF) turned into the program's own,
// so the saved program keeps one line-end style. A CR alone is text and stays.
bool CopyWithLineEnds(ByteWindow &from, std::uint64_t size, OutBuffer &out) {
    const char *lineEnd = LineEnd();
    const size_t lineEndLength = std::strlen(lineEnd);
    bool heldCr = false;
    bool ok = from.ForEachPiece(0, size, [&](const char *bytes, size_t n) {
        size_t run = 0; // start of the bytes not yet appended
        for (size_t i = 0; i < n; ++i) {
            char c = bytes[i];
            if (c != '\n' && c != '\r') {
                if (heldCr) {
                    out.Append("\r", 1);
                    heldCr = false;
                }
                continue;
            }
            out.Append(bytes + run, i - run);
            run = i + 1;
            if (c == '\n') {
                out.Append(lineEnd, lineEndLength);
                heldCr = false;
            } else {
                if (heldCr)
                    out.Append("\r", 1);
                heldCr = true;
            }
        }
        out.Append(bytes + run, n - run);
    });
    if (heldCr)
        out.Append("\r", 1);
    return ok;
}

} // namespace

Status MergeFile(RowIndex atRow) {
    FindCurrentFileDir();
    if (!Store.FileOpen || Store.LoadedFd < 0)
        return Status::Failure(Status::Kind::NoFile, Store.CurrentFile, "");
    auto refused = [](std::string why) {
        return Status::Failure(Status::Kind::Refused, Store.CurrentFile, std::move(why));
    };
    if (Store.IndexDamaged)
        return refused(kDamagedReason);
    if (CheckLoadedFile() == DiskChange::ChangedInPlace)
        return refused(kChangedInPlaceReason);
    // Finding the row may change the open segment file, which writes buffered entries; a
    // failure then stops the merge before anything is lost.
    if (!FlushStoreBuffers())
        return Status::FromErrno(Status::Kind::Write, Store.CurrentFile, errno);
    RowIndex row = atRow < 0 ? 0 : (atRow > Store.LastRow ? Store.LastRow : atRow);
    std::uint64_t size = LoadedFileSize();
    IndexEntry at = ReadEntry(row);
    std::uint64_t offset;
    if (at.Type == 'O' && at.Offset <= size)
        offset = at.Offset;
    else if (row == Store.LastRow)
        offset = size;
    else
        return refused("save the changes first");

    // Text before the merged file ends with a line end, and so does the merged file when
    // text follows it.
    ByteWindow current(Store.LoadedFd, size, 4096);
    bool endBefore =
        offset > 0 && current.ByteAt(offset - 1) != '\n' && current.ByteAt(offset - 1) != 0;
    // A FIFO or a device is not waited on nor read: only a regular file is merged.
    int source = Io().Open(Store.MergeSourcePath, O_RDONLY | O_NONBLOCK);
    if (source < 0)
        return Status::FromErrno(Status::Kind::Open, Store.MergeSourcePath, errno);
    struct stat st;
    if (::fstat(source, &st) == 0 && !S_ISREG(st.st_mode)) {
        Io().Close(source);
        return Status::Failure(Status::Kind::Open, Store.MergeSourcePath,
                               "it is not a regular file");
    }
    std::uint64_t sourceSize =
        ::fstat(source, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    ByteWindow merged(source, sourceSize, 4096);
    int last = sourceSize > 0 ? merged.ByteAt(sourceSize - 1) : '\n';
    bool endAfter = offset < size && last != '\n' && last != 0;

    std::string reason;
    std::string real = RealTarget(Store.CurrentFile);
    bool madeBackup = false;
    MergeBackupState backup = Store.MergeBackup;
    bool ok = ReplaceFile(
        Store.CurrentFile,
        [&](int fd, const Sources &sources, std::string &why) {
            OutBuffer out(fd, 0);
            int loaded = sources(Store.LoadedFd);
            out.CopyFrom(loaded, 0, offset);
            if (endBefore)
                out.Append(LineEnd());
            if (!CopyWithLineEnds(merged, sourceSize, out)) {
                why = Reason(merged.error());
                return false;
            }
            if (endAfter)
                out.Append(LineEnd());
            out.CopyFrom(loaded, offset, size - offset);
            if (!out.Flush()) {
                why = Reason(out.error());
                return false;
            }
            if (backup.Set)
                return true;
            // The file as it was before the first merge stays beside it as DX1, DX2, ...
            std::string name;
            for (int n = 1; n < INT_MAX; ++n) {
                name = Store.CurrentFileDir + "DX" + std::to_string(n);
                struct stat probe;
                if (::lstat(name.c_str(), &probe) != 0)
                    break;
            }
            if (Io().Link(real, name) != 0) {
                int in = Io().Open(real, O_RDONLY);
                int copy = in < 0 ? -1 : Io().Open(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
                std::uint64_t at0 = 0;
                bool copied =
                    copy >= 0 && CopyBytes(in, 0, size, copy, &at0) && Io().Fsync(copy) == 0;
                int error = errno;
                if (copy >= 0 && Io().Close(copy) != 0)
                    copied = false, error = errno;
                if (in >= 0)
                    Io().Close(in);
                if (!copied) {
                    if (copy >= 0)
                        Io().Unlink(name);
                    why = "the backup " + name + " could not be made: " + Reason(error);
                    return false;
                }
            }
            backup.Set = true;
            backup.File = Store.CurrentFile;
            backup.BackupPath = name;
            madeBackup = true;
            return true;
        },
        reason);
    Io().Close(source);
    if (!ok) {
        if (madeBackup)
            Io().Unlink(backup.BackupPath);
        return Status::Failure(Status::Kind::Write, Store.CurrentFile, reason);
    }
    MutableStore.MergeBackup = backup;
    MutableStore.Modified = 1;
    // The rows as they were before the merge stay in the history: the merge is undone there.
    BeginMergeGeneration(row);
    CloseStore();
    return Status::Ok();
}

Status RestoreMergeBackup() {
    if (!Store.MergeBackup.Set)
        return Status::Ok();
    CloseStore();
    const MergeBackupState &b = Store.MergeBackup;
    bool current = SameFile(Store.CurrentFile, b.File);
    // The backup takes the merged file's place in one step; a file that is no longer the
    // loaded one is left as the user made it.
    Status result;
    if ((current || !FileExists(b.File)) && FileExists(b.BackupPath) &&
        Io().Rename(b.BackupPath, RealTarget(b.File)) != 0)
        result = Status::Failure(Status::Kind::Write, b.File,
                                 Reason(errno) + ". The earlier text is kept in " + b.BackupPath);
    MutableStore.MergeBackup = MergeBackupState{};
    return result;
}

void FindCurrentFileDir() {
    size_t slash = Store.CurrentFile.find_last_of('/');
    MutableStore.CurrentFileDir =
        slash == std::string::npos ? std::string() : Store.CurrentFile.substr(0, slash + 1);
}

} // namespace vantor

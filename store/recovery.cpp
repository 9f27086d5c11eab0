// Reading the work files of an editor that ended, as its journal names them, and putting its
// rows into this editor's store.
#include "store/recovery.h"

#include "store/file_io.h"
#include "store/paths.h"
#include "store/store_internal.h"
#include "store/undo.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

using namespace store_detail;

namespace {

constexpr std::int64_t kUnreadableAfterSeconds = 60; // an unreadable journal this young is a start

// A regular file of this user, opened for reading without following a link; -1 otherwise.
int OpenOwn(const std::string &path, std::uint64_t *size) {
    int fd = Io().Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
        Io().Close(fd);
        return -1;
    }
    if (fd >= 0 && size)
        *size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

bool IsOwnRegularFile(const std::string &path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// A name the journal gives for one of its own work files: the tag, then no path.
bool IsWorkFileName(const std::string &tag, const std::string &name) {
    return name.size() > tag.size() && name.compare(0, tag.size(), tag) == 0 &&
           name.find('/') == std::string::npos && name != "." && name != "..";
}

std::vector<std::string> NamesIn(const std::string &dir) {
    std::vector<std::string> names;
    DIR *d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d)
        return names;
    while (dirent *e = ::readdir(d))
        names.push_back(e->d_name);
    ::closedir(d);
    return names;
}

// The rows of the ended editor's store: its segment files in order, its change file.
class EndedStore {
  public:
    explicit EndedStore(const JournalRecord &r) : r_(r) {}
    ~EndedStore() {
        if (change_ >= 0)
            Io().Close(change_);
        if (rows_ >= 0)
            Io().Close(rows_);
    }
    bool Open(std::string *problem);
    // Calls each(entry) for every row in order; false (problem set) when a file fails.
    template <typename F> bool ForEachRow(F each, std::string *problem);
    int ChangeFd() const { return change_; }
    std::uint64_t ChangeSize() const { return changeSize_; }
    // The file the unchanged rows are in: the copy the journal names, or (-1) the loaded one.
    int RowsFd() const { return rows_; }
    std::uint64_t RowsSize() const { return rows_ >= 0 ? r_.RowsSize : r_.Identity.Size; }

  private:
    RowIndex SegmentRows(size_t k) const {
        RowIndex next = k + 1 < r_.Segments.size() ? r_.Segments[k + 1].FirstRow : r_.LastRow + 1;
        return next - r_.Segments[k].FirstRow;
    }
    const JournalRecord &r_;
    int change_ = -1;
    std::uint64_t changeSize_ = 0;
    int rows_ = -1;
};

bool EndedStore::Open(std::string *problem) {
    if (!r_.RowsCopy.empty()) {
        std::string path = JoinPath(Store.WorkDir, r_.RowsCopy);
        std::uint64_t size = 0;
        rows_ = IsWorkFileName(r_.Tag, r_.RowsCopy) ? OpenOwn(path, &size) : -1;
        if (rows_ < 0 || size < r_.RowsSize) {
            *problem = "its work file " + path + " is missing or cut short";
            return false;
        }
    }
    const auto &segs = r_.Segments;
    bool ordered = !segs.empty() && segs[0].FirstRow == 0 && r_.LastRow >= 0;
    for (size_t k = 0; ordered && k < segs.size(); ++k)
        ordered = (segs[k].Name.empty() || IsWorkFileName(r_.Tag, segs[k].Name)) &&
                  SegmentRows(k) >= 0 && segs[k].FirstRow <= r_.LastRow + 1 &&
                  segs[k].FileOffset <= segs[k].FileEnd && segs[k].FileEnd <= RowsSize();
    if (!ordered) {
        *problem = "its journal does not describe the rows whole";
        return false;
    }
    change_ = OpenOwn(JoinPath(Store.WorkDir, r_.Tag + "chng.txt"), &changeSize_);
    if (change_ < 0) {
        *problem = "its change file is missing";
        return false;
    }
    // A row's start inside the file does not make its text whole.
    if (changeSize_ < r_.ChangeLength) {
        *problem = "its change file is cut short";
        return false;
    }
    return true;
}

template <typename F> bool EndedStore::ForEachRow(F each, std::string *problem) {
    std::vector<unsigned char> bytes;
    for (size_t k = 0; k < r_.Segments.size(); ++k) {
        const JournalSegment &s = r_.Segments[k];
        std::string path = JoinPath(Store.WorkDir, s.Name);
        size_t need = static_cast<size_t>(SegmentRows(k)) * kEntrySize;
        bytes.resize(need);
        bool ok;
        if (s.Name.empty()) {
            // Rows unchanged since the file was loaded: found in it (the file opened now is
            // the one the journal names).
            ok = (rows_ >= 0 ? FileRowEntriesOf(rows_, s.FileOffset, s.FileEnd, SegmentRows(k),
                                                bytes.data())
                             : FileRowEntries(s.FileOffset, s.FileEnd, SegmentRows(k),
                                              bytes.data())) == SegmentRows(k);
        } else {
            std::uint64_t size = 0;
            int fd = OpenOwn(path, &size);
            ok = fd >= 0 && size >= need &&
                 PReadFull(fd, bytes.data(), need, 0) == static_cast<ssize_t>(need);
            if (fd >= 0)
                Io().Close(fd);
        }
        if (!ok) {
            *problem = "its work file " + path + " is missing or cut short";
            return false;
        }
        for (size_t at = 0; at < need; at += kEntrySize) {
            IndexEntry e = DecodeEntry(&bytes[at]);
            bool inside = (e.Type == 'O' && e.Offset <= RowsSize()) ||
                          (e.Type == 'C' && e.Offset < changeSize_) || e.Type == 'B';
            if (!inside) {
                *problem = "a row of its work files points past the end of its file";
                return false;
            }
            if (!each(e))
                return false;
        }
    }
    return true;
}

// The line end the ended editor gave its new rows.
const char *LineEndOf(const JournalRecord &r) { return r.LfOnly ? "\n" : "\r\n"; }

} // namespace

std::vector<JournalRecord> FindEndedEditors() {
    std::vector<JournalRecord> ended;
    for (const std::string &name : NamesIn(Store.WorkDir)) {
        std::string tag = name.substr(0, 4);
        if (name != JournalName(tag))
            continue;
        std::string path = JoinPath(Store.WorkDir, name);
        if (tag == Store.InstanceTag || !IsOwnRegularFile(path))
            continue;
        JournalRecord r;
        if (!ReadJournalFile(path, &r)) {
            // Not one whole journal: an editor that is just starting, or one that died
            // before it wrote any.
            struct stat st;
            if (::stat(path.c_str(), &st) != 0 ||
                std::time(nullptr) - st.st_mtime < kUnreadableAfterSeconds)
                continue;
            r = JournalRecord{};
            r.Tag = tag;
        } else if (JournalOwnerRuns(r)) {
            continue;
        }
        ended.push_back(r);
    }
    std::sort(ended.begin(), ended.end(), [](const JournalRecord &a, const JournalRecord &b) {
        return a.WrittenAt < b.WrittenAt;
    });
    return ended;
}

bool SaveWentThrough(const JournalRecord &r) {
    return !r.SaveTarget.empty() && r.SaveTemp.Exists && IdentityOfPath(r.SaveTarget) == r.SaveTemp;
}

bool PutBackInPlaceCopy(const JournalRecord &r) {
    if (r.InPlaceCopy.empty() || r.SaveTarget.empty() || SaveWentThrough(r) ||
        TitleOf(r.InPlaceCopy).compare(0, r.Tag.size(), r.Tag) != 0)
        return false;
    std::uint64_t size = 0;
    int copy = OpenOwn(r.InPlaceCopy, &size);
    if (copy < 0)
        return false;
    int fd = Io().Open(r.SaveTarget, O_WRONLY | O_NOFOLLOW);
    bool ok = fd >= 0 && PutBack(copy, size, fd);
    if (fd >= 0)
        Io().Close(fd);
    Io().Close(copy);
    return ok;
}

int RemoveStrayTemporaryFiles(const JournalRecord &r) {
    std::vector<std::string> dirs;
    for (const std::string &path : {r.File, r.SaveTarget}) {
        if (path.empty())
            continue;
        char *real = ::realpath(path.c_str(), nullptr);
        dirs.push_back(DirectoryOf(real ? std::string(real) : path));
        std::free(real);
    }
    std::sort(dirs.begin(), dirs.end());
    dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
    // A save writes "TAG" + "DX" + six mkstemp characters beside its target.
    std::string prefix = r.Tag + "DX";
    int removed = 0;
    for (const std::string &dir : dirs)
        for (const std::string &name : NamesIn(dir)) {
            std::string path = JoinPath(dir, name);
            if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
                IsOwnRegularFile(path) && Io().Unlink(path) == 0)
                ++removed;
        }
    return removed;
}

bool IsTheEditedFile(const JournalRecord &r, bool afterPutBack) {
    FileIdentity now = IdentityOfPath(r.File);
    if (!afterPutBack)
        return now == r.Identity;
    return now.SameFile(r.Identity) && now.Size == r.Identity.Size;
}

namespace {

bool RecoverRows(const JournalRecord &r, std::string *problem) {
    EndedStore ended(r);
    if (!ended.Open(problem) || !FlushStoreBuffers() || !OpenChangeFile(false)) {
        if (problem->empty())
            *problem = std::strerror(errno);
        return false;
    }
    // The recovered rows are no step of anybody's: the history begins after them.
    EndUndoHistory();
    ResetStore();
    ByteWindow change(ended.ChangeFd(), ended.ChangeSize(), 256 * 1024);
    // Rows of a copy of the file as it was are rows of another file here: they are copied
    // into the change file, each with its own line end.
    ByteWindow copied(ended.RowsFd(), ended.RowsSize(), 256 * 1024);
    bool fromCopy = ended.RowsFd() >= 0;
    OutBuffer out(Core.Change.Fd(), Core.Change.End());
    IndexBuilder index(false);
    bool ok = ended.ForEachRow(
        [&](const IndexEntry &e) {
            if (e.Type == 'B' || (e.Type == 'O' && !fromCopy))
                return index.Add(e.Offset, e.Type);
            IndexEntry made;
            return CopyRowTextToChangeFile(e, 0, &made, copied, change, out, true) &&
                   index.Add(made.Offset, 'C');
        },
        problem);
    ok = ok && out.Flush() && index.Finish();
    if (!ok) {
        if (problem->empty())
            *problem = out.failed() ? std::strerror(out.error()) : index.Problem();
        return false;
    }
    Core.Change.GrewTo(out.Position());
    MutableStore.LocatedSegment = 0;
    if (r.PendingRow >= 0 && r.PendingRow <= Store.LastRow + 1)
        WriteTypedRow(r.PendingRow, r.PendingText, true);
    StartOrContinueUndoHistory(true);
    ForgetSavedUndoState();
    MutableStore.Modified = 1;
    return true;
}

} // namespace

Status RecoverEditedStore(const JournalRecord &r) {
    std::string problem;
    if (!RecoverRows(r, &problem))
        return Status::Failure(Status::Kind::Read, r.File, problem);
    return Status::Ok();
}

Status SaveRecoveredRowsAs(const JournalRecord &r, const std::string &path) {
    EndedStore ended(r);
    std::string problem;
    if (!ended.Open(&problem))
        return Status::Failure(Status::Kind::Read, path, problem);
    bool ok = WriteFileSafely(
        path,
        [&](int fd, std::string &why) {
            ByteWindow change(ended.ChangeFd(), ended.ChangeSize(), 64 * 1024);
            OutBuffer out(fd, 0);
            const char *lineEnd = LineEndOf(r);
            RowIndex row = 0;
            bool written = ended.ForEachRow(
                [&](const IndexEntry &e) {
                    bool typed = row == r.PendingRow;
                    bool final = row++ == r.LastRow;
                    if (typed) { // the row being typed, as it was on the screen
                        out.Append(r.PendingText.data(), r.PendingText.size());
                        out.Append(lineEnd, std::strlen(lineEnd));
                        return true;
                    }
                    if (e.Type == 'B' && !final)
                        out.Append(lineEnd, std::strlen(lineEnd));
                    if (e.Type != 'C')
                        return true;
                    RowExtent x = ScanRow(change, e.Offset, false);
                    std::uint64_t end = x.TextEnd;
                    const char *kept = nullptr;
                    size_t keptLength = 0;
                    if (end >= e.Offset + 2 && change.ByteAt(end - 2) == 0) {
                        kept = KeptLineEnd(change.ByteAt(end - 1), &keptLength);
                        end -= 2;
                    }
                    if (final && end == e.Offset)
                        return true;
                    change.ForEachPiece(e.Offset, end,
                                        [&](const char *p, size_t n) { out.Append(p, n); });
                    if (kept)
                        out.Append(kept, keptLength);
                    else
                        out.Append(lineEnd, std::strlen(lineEnd));
                    return !change.failed();
                },
                &why);
            if (!written || !out.Flush()) {
                if (why.empty())
                    why = std::strerror(out.failed() ? out.error() : change.error());
                return false;
            }
            return true;
        },
        problem);
    return ok ? Status::Ok() : Status::Failure(Status::Kind::Write, path, problem);
}

void RemoveEndedEditorFiles(const std::string &tag) {
    if (tag.size() != 4 || tag == Store.InstanceTag)
        return;
    std::string journal = JournalName(tag);
    for (const std::string &name : NamesIn(Store.WorkDir))
        if (name != journal && name.compare(0, tag.size(), tag) == 0 &&
            IsOwnRegularFile(JoinPath(Store.WorkDir, name)))
            Io().Unlink(JoinPath(Store.WorkDir, name));
    if (IsOwnRegularFile(JoinPath(Store.WorkDir, journal)))
        Io().Unlink(JoinPath(Store.WorkDir, journal));
}

} // namespace vantor

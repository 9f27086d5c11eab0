// The journal of this editor: written at idle moments, read back by the next start.
#include "store/journal.h"

#include "base/crc32.h"
#include "base/endian.h"
#include "platform/platform.h"
#include "store/file_io.h"
#include "store/paths.h"
#include "store/store_internal.h"
#include "store/undo.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

template <> JournalState OwnedState<JournalState, store_detail::JournalOwner>::state_{};
namespace store_detail {
struct JournalOwner {
    static constexpr JournalState &Journal = OwnedState<JournalState, JournalOwner>::state_;
};
} // namespace store_detail
namespace {
constexpr JournalState &MutableJournal = store_detail::JournalOwner::Journal;
} // namespace

namespace {

using namespace store_detail;
using Clock = std::chrono::steady_clock;

constexpr char kMagic[4] = {'V', 'J', 'R', '1'};
constexpr size_t kHeader = 12;            // magic, length, CRC-32
constexpr size_t kMaxJournal = 64u << 20; // no journal of this editor is near this

// ---- bytes --------------------------------------------------------------------------------

class Writer {
  public:
    void U8(std::uint64_t v) { bytes_.push_back(static_cast<unsigned char>(v)); }
    // Bytes past the eighth of a wider field are zero.
    void Le(std::uint64_t v, int n) {
        size_t at = bytes_.size();
        bytes_.resize(at + static_cast<size_t>(n));
        PutLe(bytes_.data() + at, v, n);
    }
    void U16(std::uint64_t v) { Le(v, 2); }
    void U32(std::uint64_t v) { Le(v, 4); }
    void U64(std::uint64_t v) { Le(v, 8); }
    void Text(const std::string &s, int lengthBytes) {
        Le(s.size(), lengthBytes);
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    void Identity(const FileIdentity &id) {
        U8(id.Exists ? 1 : 0);
        U64(id.Device);
        U64(id.Inode);
        U64(id.Size);
        U64(static_cast<std::uint64_t>(id.ModifiedSeconds));
        U64(static_cast<std::uint64_t>(id.ModifiedNanoseconds));
    }
    std::vector<unsigned char> &Bytes() { return bytes_; }

  private:
    std::vector<unsigned char> bytes_;
};

class Reader {
  public:
    Reader(const unsigned char *p, size_t n, size_t at) : p_(p), n_(n), at_(at) {}
    std::uint64_t Le(int n) {
        if (!ok_ || n_ - at_ < static_cast<size_t>(n)) {
            ok_ = false;
            return 0;
        }
        std::uint64_t v = GetLe(p_ + at_, n);
        at_ += static_cast<size_t>(n);
        return v;
    }
    std::string Text(int lengthBytes) {
        std::uint64_t length = Le(lengthBytes);
        if (!ok_ || n_ - at_ < length) {
            ok_ = false;
            return std::string();
        }
        std::string s(reinterpret_cast<const char *>(p_ + at_), static_cast<size_t>(length));
        at_ += static_cast<size_t>(length);
        return s;
    }
    FileIdentity Identity() {
        FileIdentity id;
        id.Exists = Le(1) != 0;
        id.Device = Le(8);
        id.Inode = Le(8);
        id.Size = Le(8);
        id.ModifiedSeconds = static_cast<std::int64_t>(Le(8));
        id.ModifiedNanoseconds = static_cast<std::int64_t>(Le(8));
        return id;
    }
    bool Ok() const { return ok_; }
    bool AtEnd() const { return at_ == n_; }

  private:
    const unsigned char *p_;
    size_t n_, at_;
    bool ok_ = true;
};

// ---- the process that writes ----------------------------------------------------------------

std::string FirstLine(const std::string &path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::string BootId() { return FirstLine("/proc/sys/kernel/random/boot_id"); }

// The start time of a process (clock ticks after boot), 0 when there is no such process or
// it has ended and waits to be reaped.
std::uint64_t ProcessStart(std::uint32_t pid) {
    std::string stat = FirstLine("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string state, field;
    fields >> state;
    if (state == "Z" || state == "X")
        return 0;
    // Fields 4 to 21 come before the start time, field 22.
    for (int i = 4; i <= 21; ++i)
        fields >> field;
    std::uint64_t start = 0;
    fields >> start;
    return start;
}

// ---- the record -----------------------------------------------------------------------------

void ReportJournalFailure(int error) {
    if (Journal.FailureShown)
        return;
    MutableJournal.FailureShown = true;
    ReportStoreNotice(
        {StoreNotice::About::Journal, Status::FromErrno(Status::Kind::Write, Journal.Path, error)});
}

bool StoreIsJournaled() {
    // A load in progress shows the rows found so far (and lets timers run meanwhile): its
    // index is not whole yet.
    if (!Store.FileOpen || Store.LoadedFd < 0 || Store.CurrentFile.empty() || Undo.Loading)
        return false;
    for (const Segment &s : Store.Segments)
        if (s.Name.empty() && !s.InFile)
            return false;
    return true;
}

// After an undo across a save the rows are those of the file as it was before the save, which
// has no name any more.
bool LoadedFileIsAtItsPath() {
    return !Store.PathIdentity.Exists || Store.LoadedIdentity.SameFile(Store.PathIdentity);
}

void DropRowsCopy() {
    if (Journal.RowsCopy.empty())
        return;
    JournalRetire(Journal.RowsCopy);
    MutableJournal.RowsCopy.clear();
    MutableJournal.RowsCopyOf = FileIdentity{};
}

// A copy of the loaded file in WorkDir (InstanceTag + "RW" + six characters), made once for
// each file copied.
bool KeepRowsCopy() {
    if (!Journal.RowsCopy.empty() && Journal.RowsCopyOf == Store.LoadedIdentity)
        return true;
    std::string path;
    int fd = Io().MakeTempFile(Store.WorkDir, Store.InstanceTag + "RW", &path);
    if (fd < 0)
        return false;
    std::uint64_t at = 0;
    bool ok = CopyBytes(Store.LoadedFd, 0, Store.LoadedIdentity.Size, fd, &at);
    int error = errno;
    if (Io().Close(fd) != 0 && ok)
        ok = false, error = errno;
    if (!ok) {
        Io().Unlink(path);
        errno = error;
        return false;
    }
    DropRowsCopy();
    MutableJournal.RowsCopy = TitleOf(path);
    MutableJournal.RowsCopyOf = Store.LoadedIdentity;
    MutableJournal.Unsynced.push_back(Journal.RowsCopy);
    return true;
}

// The store as it is now; false when its buffered parts could not reach the disk (the
// journal on disk then stays as it was: it still tells a state that is all on disk).
bool Snapshot(bool withStore, JournalRecord *r) {
    r->Tag = Store.InstanceTag;
    r->Sequence = Journal.Sequence + 1;
    r->OwnerPid = static_cast<std::uint32_t>(::getpid());
    r->OwnerStart = ProcessStart(r->OwnerPid);
    r->BootId = BootId();
    r->WrittenAt = static_cast<std::int64_t>(std::time(nullptr));
    r->SaveTarget = Journal.SaveTarget;
    r->SaveTemp = Journal.SaveTemp;
    r->InPlaceCopy = Journal.InPlaceCopy;
    r->LfOnly = Store.LfOnly;
    if (!withStore || !StoreIsJournaled())
        return true;
    if (!FlushStoreBuffers())
        return false;
    r->FileLoaded = true;
    r->Modified = Store.Modified != 0 || Store.PendingRow != -1;
    r->File = Store.CurrentFile;
    r->Identity = Store.LoadedIdentity;
    if (LoadedFileIsAtItsPath()) {
        DropRowsCopy();
    } else {
        // The next start loads the file at the path and takes the unchanged rows from the
        // copy: the loaded file may have no name left once this editor is gone.
        if (!KeepRowsCopy())
            return false;
        r->Identity = Store.PathIdentity;
        r->RowsCopy = Journal.RowsCopy;
        r->RowsSize = Store.LoadedIdentity.Size;
    }
    r->ChangeLength = Core.Change.End();
    r->LastRow = Store.LastRow;
    for (const Segment &s : Store.Segments)
        r->Segments.push_back(
            {s.FirstRow, s.InFile ? std::string() : s.Name, s.FileOffset, s.FileEnd});
    r->PendingRow = Store.PendingRow;
    if (Store.PendingRow != -1)
        r->PendingText.assign(PendingText());
    return true;
}

void FlushToDisk(const std::string &name) {
    int fd = Io().Open(JoinPath(Store.WorkDir, name), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return;
    Io().Fsync(fd);
    Io().Close(fd);
}

// The work files the journal names reach the disk before the journal that names them. Many
// of them at once (after a load) go in one flush of their file system.
void FlushWorkFiles() {
    constexpr size_t kOneByOne = 16;
    std::sort(MutableJournal.Unsynced.begin(), MutableJournal.Unsynced.end());
    MutableJournal.Unsynced.erase(
        std::unique(MutableJournal.Unsynced.begin(), MutableJournal.Unsynced.end()),
        MutableJournal.Unsynced.end());
    if (Journal.Unsynced.size() > kOneByOne && Core.Change.Fd() >= 0) {
        ::syncfs(Core.Change.Fd());
    } else {
        if (Core.Change.Fd() >= 0)
            Io().Fsync(Core.Change.Fd());
        for (const std::string &name : Journal.Unsynced)
            FlushToDisk(name);
    }
    MutableJournal.Unsynced.clear();
}

// Writes the record beside the journal and renames it over it: the journal on disk is always
// one whole record.
bool WriteRecord(const JournalRecord &r, bool sync) {
    std::vector<unsigned char> bytes = EncodeJournal(r);
    std::string temp;
    int fd = Io().MakeTempFile(Store.WorkDir, Store.InstanceTag + "JR", &temp);
    bool ok = fd >= 0 && WriteAll(fd, bytes.data(), bytes.size()) && (!sync || Io().Fsync(fd) == 0);
    int error = errno;
    if (fd >= 0 && Io().Close(fd) != 0 && ok)
        ok = false, error = errno;
    if (ok && Io().Rename(temp, Journal.Path) != 0)
        ok = false, error = errno;
    if (!ok) {
        if (fd >= 0)
            Io().Unlink(temp);
        ReportJournalFailure(error);
        return false;
    }
    if (sync)
        SyncDirectory(Store.WorkDir);
    return true;
}

// The segment files the journals on disk name now: the one just written, and the last one
// flushed (what a power loss would leave).
void NoteNamedFiles(const JournalRecord &r, bool sync) {
    std::vector<std::string> names;
    for (const JournalSegment &s : r.Segments)
        if (!s.Name.empty())
            names.push_back(s.Name);
    if (!r.RowsCopy.empty())
        names.push_back(r.RowsCopy);
    std::sort(names.begin(), names.end());
    if (sync)
        MutableJournal.NamedFlushed = names;
    MutableJournal.Named.clear();
    std::set_union(names.begin(), names.end(), Journal.NamedFlushed.begin(),
                   Journal.NamedFlushed.end(), std::back_inserter(MutableJournal.Named));
}

bool Write(bool withStore, bool sync) {
    if (!Journal.Active)
        return false;
    JournalRecord r;
    if (!Snapshot(withStore, &r)) {
        ReportJournalFailure(errno);
        return false;
    }
    if (sync && r.FileLoaded)
        FlushWorkFiles();
    if (!r.FileLoaded)
        MutableJournal.Unsynced.clear(); // no journal names them now
    if (!WriteRecord(r, sync))
        return false;
    NoteNamedFiles(r, sync);
    MutableJournal.Sequence = r.Sequence;
    MutableJournal.DescribesStore = r.FileLoaded;
    MutableJournal.WrittenChanges = Store.ChangeCount;
    MutableJournal.WrittenPendingRow = r.PendingRow;
    MutableJournal.WrittenPendingText = r.PendingText;
    MutableJournal.WrittenModified = r.Modified;
    if (!sync) {
        MutableJournal.WrittenSinceSync = true;
        return true;
    }
    MutableJournal.WrittenSinceSync = false;
    MutableJournal.LastSync = Clock::now();
    // No journal on disk names them any more.
    for (const std::string &name : Journal.Retired)
        Io().Unlink(JoinPath(Store.WorkDir, name));
    MutableJournal.Retired.clear();
    return true;
}

// Whether the store holds something the journal on disk does not tell.
bool Unwritten() {
    bool pending = Store.PendingRow != -1;
    bool modified = Store.Modified != 0 || pending;
    if (!StoreIsJournaled())
        return false;
    if (Store.ChangeCount != Journal.WrittenChanges || modified != Journal.WrittenModified ||
        Store.PendingRow != Journal.WrittenPendingRow)
        return true;
    return pending && Journal.WrittenPendingText != PendingText();
}

void ArmTimer(int milliseconds) {
    Plat().SetTimer(kJournalTimer, std::max(1, milliseconds));
    MutableJournal.TimerArmed = true;
}

// The tags that files of the work directory begin with.
std::set<std::string> TagsInUse() {
    std::set<std::string> tags;
    DIR *dir = ::opendir(Store.WorkDir.c_str());
    if (!dir)
        return tags;
    while (dirent *entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name[0] != '.')
            tags.insert(name.substr(0, 4));
    }
    ::closedir(dir);
    return tags;
}

} // namespace

void ResetJournalState() { MutableJournal = JournalState{}; }

std::vector<unsigned char> EncodeJournal(const JournalRecord &r) {
    Writer w;
    for (size_t i = 0; i < kHeader; ++i)
        w.U8(0); // magic, length and CRC are filled in below
    w.U64(r.Sequence);
    w.U32(r.OwnerPid);
    w.U64(r.OwnerStart);
    w.Text(r.BootId, 1);
    w.U64(static_cast<std::uint64_t>(r.WrittenAt));
    w.U8((r.FileLoaded ? 1 : 0) | (r.Modified ? 2 : 0) | (r.LfOnly ? 4 : 0));
    w.Text(r.File, 2);
    w.Identity(r.Identity);
    w.U64(r.ChangeLength);
    w.U32(static_cast<std::uint32_t>(r.LastRow));
    w.U32(r.Segments.size());
    for (const JournalSegment &s : r.Segments) {
        w.U32(static_cast<std::uint32_t>(s.FirstRow));
        w.Text(s.Name, 1);
        if (s.Name.empty()) { // a stretch of the loaded file
            w.U64(s.FileOffset);
            w.U64(s.FileEnd);
        }
    }
    w.U32(static_cast<std::uint32_t>(r.PendingRow));
    w.Text(r.PendingText, 2);
    w.Text(r.SaveTarget, 2);
    w.Identity(r.SaveTemp);
    w.Text(r.InPlaceCopy, 2);
    w.Text(r.RowsCopy, 1);
    w.U64(r.RowsSize);
    std::vector<unsigned char> &b = w.Bytes();
    std::memcpy(b.data(), kMagic, 4);
    PutLe32(b.data() + 4, static_cast<std::uint32_t>(b.size()));
    PutLe32(b.data() + 8, Crc32(b.data() + kHeader, b.size() - kHeader));
    return b;
}

bool DecodeJournal(const unsigned char *bytes, size_t size, JournalRecord *r) {
    if (size < kHeader || std::memcmp(bytes, kMagic, 4) != 0)
        return false;
    Reader head(bytes, size, 4);
    std::uint64_t length = head.Le(4), crc = head.Le(4);
    if (length != size || Crc32(bytes + kHeader, size - kHeader) != crc)
        return false;
    Reader in(bytes, size, kHeader);
    JournalRecord out;
    out.Sequence = in.Le(8);
    out.OwnerPid = static_cast<std::uint32_t>(in.Le(4));
    out.OwnerStart = in.Le(8);
    out.BootId = in.Text(1);
    out.WrittenAt = static_cast<std::int64_t>(in.Le(8));
    std::uint64_t flags = in.Le(1);
    out.FileLoaded = flags & 1;
    out.Modified = flags & 2;
    out.LfOnly = flags & 4;
    out.File = in.Text(2);
    out.Identity = in.Identity();
    out.ChangeLength = in.Le(8);
    out.LastRow = static_cast<RowIndex>(in.Le(4));
    std::uint64_t segments = in.Le(4);
    // Each segment takes at least 5 bytes: a count beyond what is left is damage.
    if (!in.Ok() || segments > size / 5)
        return false;
    for (std::uint64_t i = 0; i < segments && in.Ok(); ++i) {
        JournalSegment s;
        s.FirstRow = static_cast<RowIndex>(in.Le(4));
        s.Name = in.Text(1);
        if (s.Name.empty()) {
            s.FileOffset = in.Le(8);
            s.FileEnd = in.Le(8);
        }
        out.Segments.push_back(s);
    }
    out.PendingRow = static_cast<RowIndex>(in.Le(4));
    out.PendingText = in.Text(2);
    out.SaveTarget = in.Text(2);
    out.SaveTemp = in.Identity();
    out.InPlaceCopy = in.Text(2);
    // A record written before the copy of the rows was kept ends here; its rows are the file's.
    if (in.Ok() && !in.AtEnd()) {
        out.RowsCopy = in.Text(1);
        out.RowsSize = in.Le(8);
    }
    if (!in.Ok() || !in.AtEnd())
        return false;
    *r = std::move(out);
    return true;
}

std::string JournalName(const std::string &tag) { return tag + "jrnl.vtj"; }

bool ReadJournalFile(const std::string &path, JournalRecord *r) {
    int fd = Io().Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                static_cast<std::uint64_t>(st.st_size) <= kMaxJournal;
    std::vector<unsigned char> bytes(ours ? static_cast<size_t>(st.st_size) : 0);
    bool ok =
        ours && PReadFull(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    Io().Close(fd);
    std::string tag = TitleOf(path).substr(0, 4);
    if (!ok || !DecodeJournal(bytes.data(), bytes.size(), r))
        return false;
    r->Tag = tag;
    return true;
}

bool JournalOwnerRuns(const JournalRecord &r) {
    std::string boot = BootId();
    if (!boot.empty() && !r.BootId.empty() && boot != r.BootId)
        return false; // the machine started again since
    struct stat st;
    if (::stat("/proc/self/stat", &st) == 0) {
        std::uint64_t start = ProcessStart(r.OwnerPid);
        return start != 0 && start == r.OwnerStart;
    }
    return ::kill(static_cast<pid_t>(r.OwnerPid), 0) == 0 || errno == EPERM;
}

bool StartJournal(std::string (*newTag)()) {
    MutableJournal = JournalState{};
    if (Store.WorkDir.empty())
        return false;
    std::set<std::string> taken = TagsInUse();
    for (int tries = 0; tries < 1000; ++tries) {
        if (taken.count(Store.InstanceTag) != 0 || tries > 0)
            MutableStore.InstanceTag = newTag();
        if (taken.count(Store.InstanceTag) != 0)
            continue;
        std::string path = JoinPath(Store.WorkDir, JournalName(Store.InstanceTag));
        int fd = Io().Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        Io().Close(fd);
        MutableJournal.Path = path;
        break;
    }
    if (Journal.Path.empty())
        return false;
    MutableStore.ChangeFilePath = JoinPath(Store.WorkDir, Store.InstanceTag + "chng.txt");
    MutableJournal.Active = true;
    Write(false, true);
    return true;
}

bool WriteJournalNow(bool sync) { return Write(true, sync); }

void JournalTick() {
    if (!Journal.Active) {
        Plat().KillTimer(kJournalTimer);
        MutableJournal.TimerArmed = false;
        return;
    }
    if (Undo.Depth > 0) {
        // A command is under way (a Replace All, a macro run): its step is journaled whole,
        // once it ends, so that a crash gives back all of it or none.
        ArmTimer(kJournalDelayMs);
        return;
    }
    Clock::time_point now = Clock::now();
    auto sinceSync = std::chrono::duration_cast<std::chrono::milliseconds>(now - Journal.LastSync);
    bool due = sinceSync.count() >= kJournalSyncMs;
    bool written = true;
    if (Unwritten() || (due && Journal.WrittenSinceSync))
        written = Write(true, due);
    if (!written) {
        ArmTimer(kJournalDelayMs); // tried again while edits wait
    } else if (Journal.WrittenSinceSync) {
        ArmTimer(static_cast<int>(kJournalSyncMs - sinceSync.count())); // the flush to disk
    } else {
        Plat().KillTimer(kJournalTimer);
        MutableJournal.TimerArmed = false;
    }
}

void NoteJournalActivity() {
    if (Journal.Active && !Journal.TimerArmed && Unwritten())
        ArmTimer(kJournalDelayMs);
}

void EndJournal() {
    if (!Journal.Active)
        return;
    for (const std::string &name : Journal.Retired)
        Io().Unlink(JoinPath(Store.WorkDir, name));
    if (Journal.TimerArmed)
        Plat().KillTimer(kJournalTimer);
    MutableJournal = JournalState{};
}

void JournalSaveBegins(const std::string &target) {
    if (!Journal.Active)
        return;
    MutableJournal.SaveTarget = target;
    MutableJournal.SaveTemp = FileIdentity{};
    Write(true, false);
}

void JournalSaveRenames(int tempFd) {
    if (!Journal.Active)
        return;
    MutableJournal.SaveTemp = IdentityOfFd(tempFd);
    Write(true, false);
}

void JournalInPlace(const std::string &copy) {
    if (!Journal.Active)
        return;
    MutableJournal.InPlaceCopy = copy;
    Write(true, true);
}

void JournalSaveEnds() {
    MutableJournal.SaveTarget.clear();
    MutableJournal.SaveTemp = FileIdentity{};
    MutableJournal.InPlaceCopy.clear();
    MutableJournal.WrittenChanges = ~std::uint64_t{0}; // what the next write says has changed
}

void JournalIndexGoes() {
    if (Journal.Active && Journal.DescribesStore)
        Write(false, true);
}

void JournalFileWritten(const std::string &name) {
    if (Journal.Active && !name.empty())
        MutableJournal.Unsynced.push_back(name);
}

bool JournalNames(const std::string &name) {
    return Journal.Active && std::binary_search(Journal.Named.begin(), Journal.Named.end(), name);
}

void JournalRetire(const std::string &name) {
    if (name.empty())
        return;
    if (Journal.Active && (Journal.DescribesStore || JournalNames(name)))
        MutableJournal.Retired.push_back(name);
    else
        Io().Unlink(JoinPath(Store.WorkDir, name));
}

} // namespace vantor

// The undo history: what each row operation did to the index, item after item in the
// history file (store/FORMATS.md), walked back to undo and forward to redo.
#include "store/undo.h"

#include "base/endian.h"
#include "store/file_io.h"
#include "store/journal.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantor {

template <> UndoState OwnedState<UndoState, store_detail::UndoOwner>::state_{};
namespace store_detail {
struct UndoOwner {
    static constexpr UndoState &Undo = OwnedState<UndoState, UndoOwner>::state_;
};
} // namespace store_detail
namespace {
constexpr UndoState &MutableUndo = store_detail::UndoOwner::Undo;
} // namespace

using namespace store_detail;

namespace {

constexpr std::uint64_t kHeaderSize = 32;
constexpr char kMagic[4] = {'V', 'U', 'H', '1'};
constexpr size_t kItemHead = 9; // kind letter, length
constexpr size_t kItemTail = 9; // length, kind letter
constexpr RowIndex kRunEntries = UndoHistoryBuffers::kRunEntries;
// Shorter runs of unchanged rows are kept in a snapshot entry by entry (no file scan).
constexpr int kMinFileRun = 64;

// ---- writing ------------------------------------------------------------------------------

// The history's buffers are the line store's (Core.History).
UndoHistoryBuffers::HistoryBuffer &out = Core.History.Out;
UndoHistoryBuffers::EntryRun &run = Core.History.Run;
bool &failureShown = Core.History.FailureShown;

// The history cannot go on: it ends (nothing is recorded until the next load) and a notice
// says why, once.
void HistoryEnds(Status why) {
    why.Path = Undo.HistoryPath;
    EndUndoHistory();
    if (failureShown)
        return;
    failureShown = true;
    ReportStoreNotice({StoreNotice::About::UndoHistory, std::move(why)});
}

void HistoryFailed(Status::Kind what, int error) {
    HistoryEnds(Status::FromErrno(what, std::string(), error));
}

// Its reason is the whole of what is said about the history.
void HistoryDamaged() {
    HistoryEnds(Status::Failure(Status::Kind::Read, std::string(), "is damaged"));
}

void WriteHeader();

// Writes what is buffered, then the header that goes with it.
bool Flush() {
    if (out.Used == 0)
        return true;
    if (!PWriteAll(Undo.HistoryFd, out.Bytes.data(), out.Used, Undo.End - out.Used)) {
        HistoryFailed(Status::Kind::Write, errno);
        return false;
    }
    out.Used = 0;
    WriteHeader();
    return Undo.Active;
}

// Room for n bytes (n no more than the buffer holds) at the end of the history, in the
// buffer; nullptr when the history has ended.
unsigned char *Reserve(size_t n) {
    if (!Undo.Active || (out.Used + n > out.Bytes.size() && !Flush()))
        return nullptr;
    unsigned char *at = out.Bytes.data() + out.Used;
    out.Used += n;
    MutableUndo.End += n;
    return at;
}

void Append(const void *data, size_t n) {
    if (n <= out.Bytes.size()) {
        if (unsigned char *at = Reserve(n))
            std::memcpy(at, data, n);
        return;
    }
    if (!Undo.Active || !Flush())
        return;
    if (!PWriteAll(Undo.HistoryFd, data, n, Undo.End)) {
        HistoryFailed(Status::Kind::Write, errno);
        return;
    }
    MutableUndo.End += n;
}

void AppendU32(std::uint32_t v) {
    unsigned char b[4];
    PutLe32(b, v);
    Append(b, 4);
}
void AppendU64(std::uint64_t v) {
    unsigned char b[8];
    PutLe64(b, v);
    Append(b, 8);
}

// Writes a number already appended at `at`, wherever it is now.
void Patch(std::uint64_t at, std::uint64_t v) {
    if (!Undo.Active)
        return;
    unsigned char b[8];
    PutLe64(b, v);
    std::uint64_t buffered = Undo.End - out.Used;
    if (at >= buffered) {
        std::memcpy(out.Bytes.data() + (at - buffered), b, 8);
        return;
    }
    if (!PWriteAll(Undo.HistoryFd, b, 8, at))
        HistoryFailed(Status::Kind::Write, errno);
}

// An item whose length is known when it begins (0: written when it ends).
std::uint64_t BeginItem(char kind, std::uint64_t bodyLength = 0) {
    std::uint64_t start = Undo.End;
    unsigned char head[kItemHead];
    head[0] = static_cast<unsigned char>(kind);
    PutLe64(head + 1, bodyLength ? kItemHead + bodyLength + kItemTail : 0);
    Append(head, sizeof head);
    return start;
}

void EndItem(std::uint64_t start, char kind, bool lengthKnown = false) {
    std::uint64_t length = Undo.End + kItemTail - start;
    unsigned char tail[kItemTail];
    PutLe64(tail, length);
    tail[8] = static_cast<unsigned char>(kind);
    Append(tail, sizeof tail);
    if (!lengthKnown)
        Patch(start + 1, length);
}

// A small item in one piece, made in place.
void AppendItem(char kind, const unsigned char *body, size_t n) {
    size_t length = kItemHead + n + kItemTail;
    unsigned char *item = Reserve(length);
    if (!item)
        return;
    item[0] = static_cast<unsigned char>(kind);
    PutLe64(item + 1, length);
    std::memcpy(item + kItemHead, body, n);
    PutLe64(item + kItemHead + n, length);
    item[kItemHead + n + 8] = static_cast<unsigned char>(kind);
}

void WriteHeader() {
    if (!Undo.Active)
        return;
    unsigned char h[kHeaderSize] = {};
    std::memcpy(h, kMagic, 4);
    PutLe64(h + 4, Undo.Position);
    PutLe64(h + 12, Undo.SavedPosition);
    PutLe32(h + 20, Undo.Generation);
    if (!PWriteAll(Undo.HistoryFd, h, sizeof h, 0))
        HistoryFailed(Status::Kind::Write, errno);
}

void FlushRun() {
    if (run.Count == 0)
        return;
    size_t n = static_cast<size_t>(run.Count) * kEntrySize;
    size_t length = kItemHead + 8 + 2 * n + kItemTail;
    run.Count = 0;
    if (length > out.Bytes.size()) {
        std::uint64_t start = BeginItem('W', 8 + 2 * n);
        unsigned char rows[8];
        PutLe32(rows, static_cast<std::uint32_t>(run.First));
        PutLe32(rows + 4, static_cast<std::uint32_t>(n / kEntrySize));
        Append(rows, sizeof rows);
        Append(run.Before.data(), n);
        Append(run.After.data(), n);
        EndItem(start, 'W', true);
        return;
    }
    // Most runs are short (a row typed): the item is made in place.
    unsigned char *item = Reserve(length);
    if (!item)
        return;
    item[0] = 'W';
    PutLe64(item + 1, length);
    PutLe32(item + kItemHead, static_cast<std::uint32_t>(run.First));
    PutLe32(item + kItemHead + 4, static_cast<std::uint32_t>(n / kEntrySize));
    std::memcpy(item + kItemHead + 8, run.Before.data(), n);
    std::memcpy(item + kItemHead + 8 + n, run.After.data(), n);
    PutLe64(item + length - kItemTail, length);
    item[length - 1] = 'W';
}

// The generations that only the history from `at` on names are closed (the one loaded
// stays).
void CloseGenerationsFrom(std::uint64_t at) {
    for (size_t g = 0; g < Undo.Generations.size(); ++g) {
        UndoGeneration &generation = MutableUndo.Generations[g];
        if (g != Undo.Generation && generation.Since >= at && generation.Fd >= 0) {
            Io().Close(generation.Fd);
            generation.Fd = -1;
        }
    }
    while (Undo.Generations.size() > Undo.Generation + 1 && Undo.Generations.back().Since >= at)
        MutableUndo.Generations.pop_back();
}

// The redo steps go: the history ends at the state shown.
void DropRedo() {
    if (Undo.Position >= Undo.End || !Flush())
        return;
    if (::ftruncate(Undo.HistoryFd, static_cast<off_t>(Undo.Position)) != 0) {
        HistoryFailed(Status::Kind::Write, errno);
        return;
    }
    MutableUndo.End = Undo.Position;
    CloseGenerationsFrom(Undo.Position);
    if (Undo.SavedPosition != kNoSavedPosition && Undo.SavedPosition > Undo.Position)
        MutableUndo.SavedPosition = kNoSavedPosition;
}

// The redo steps over a save: set aside in an unnamed work file while the save's items are
// written at Position, then put back after them.
struct RedoAside {
    int Fd = -1;
    std::uint64_t From = 0, Length = 0;
    std::uint32_t Generation = 0; // the generation they are made in
};
RedoAside aside;

void ForgetRedoAside() {
    if (aside.Fd >= 0)
        Io().Close(aside.Fd);
    aside = RedoAside{};
}

bool SetRedoAside() {
    if (!Flush())
        return false;
    int fd = Io().Open(Store.WorkDir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::uint64_t length = Undo.End - Undo.Position, written = 0;
    if (!CopyBytes(Undo.HistoryFd, Undo.Position, length, fd, &written) ||
        ::ftruncate(Undo.HistoryFd, static_cast<off_t>(Undo.Position)) != 0) {
        Io().Close(fd);
        return false;
    }
    aside = RedoAside{fd, Undo.Position, length, Undo.Generation};
    MutableUndo.End = Undo.Position;
    return true;
}

// Something changes: the step begins in the file with its first change.
void StartRecord(RowIndex row) {
    if (!Undo.StepOpen) {
        DropRedo();
        if (!Undo.Active)
            return;
        MutableUndo.StepStart = Undo.End;
        MutableUndo.StepOpen = true;
        MutableUndo.StepFirstRow = -1;
    }
    if (Undo.QuietChanges == 0 && (Undo.StepFirstRow < 0 || row < Undo.StepFirstRow))
        MutableUndo.StepFirstRow = row;
    MutableUndo.SavedAtStepEnd = false;
}

void CloseStep() {
    if (!Undo.StepOpen)
        return;
    FlushRun();
    unsigned char body[12];
    PutLe64(body, Undo.StepStart);
    PutLe32(body + 8, static_cast<std::uint32_t>(Undo.StepFirstRow));
    AppendItem('E', body, sizeof body);
    MutableUndo.StepOpen = false;
    MutableUndo.Position = Undo.End;
    if (Undo.SavedAtStepEnd)
        MutableUndo.SavedPosition = Undo.Position;
    MutableUndo.SavedAtStepEnd = false;
    // Written when the buffer fills or the history is read: a step costs no file access.
}

// ---- reading ------------------------------------------------------------------------------

struct Item {
    char Kind = 0;
    std::uint64_t Start = 0, Length = 0;
    std::uint64_t Body() const { return Start + kItemHead; }
    std::uint64_t End() const { return Start + Length; }
};

bool ReadBytes(std::uint64_t at, void *into, size_t n) {
    ssize_t got = PReadFull(Undo.HistoryFd, into, n, at);
    if (got == static_cast<ssize_t>(n))
        return true;
    HistoryFailed(Status::Kind::Read, got < 0 ? errno : ENODATA);
    return false;
}

bool ValidItem(const Item &item) {
    if (item.Length >= kItemHead + kItemTail && item.Start >= kHeaderSize && item.End() <= Undo.End)
        return true;
    HistoryDamaged();
    return false;
}

bool ItemAt(std::uint64_t at, Item *item) {
    unsigned char h[kItemHead];
    if (!ReadBytes(at, h, sizeof h))
        return false;
    *item = Item{static_cast<char>(h[0]), at, GetLe64(h + 1)};
    return ValidItem(*item);
}

bool ItemBefore(std::uint64_t end, Item *item) {
    unsigned char t[kItemTail];
    if (end < kHeaderSize + kItemTail || !ReadBytes(end - kItemTail, t, sizeof t))
        return false;
    std::uint64_t length = GetLe64(t);
    if (length > end) {
        HistoryDamaged();
        return false;
    }
    *item = Item{static_cast<char>(t[8]), end - length, length};
    return ValidItem(*item);
}

// Reads an item's body in order, in pieces.
class BodyReader {
  public:
    explicit BodyReader(std::uint64_t at) : at_(at) {}
    bool Read(void *into, size_t n) {
        if (!ReadBytes(at_, into, n))
            return false;
        at_ += n;
        return true;
    }
    bool U32(std::uint32_t *v) {
        unsigned char b[4];
        if (!Read(b, 4))
            return false;
        *v = GetLe32(b);
        return true;
    }
    bool U64(std::uint64_t *v) {
        unsigned char b[8];
        if (!Read(b, 8))
            return false;
        *v = GetLe64(b);
        return true;
    }
    std::uint64_t At() const { return at_; }

  private:
    std::uint64_t at_;
};

// ---- snapshots of a whole index (a save or merge reloads the file) -------------------------

// Writes the current index as pieces: runs of unchanged rows that follow each other in the
// loaded file by their first offset and count, everything else entry by entry.
class SnapshotWriter {
  public:
    void Add(const unsigned char *entry) {
        IndexEntry e = DecodeEntry(entry);
        if (e.Type == 'O' && runCount_ > 0 && e.Offset > runLast_) {
            if (runCount_ < kMinFileRun)
                std::memcpy(&short_[static_cast<size_t>(runCount_) * kEntrySize], entry,
                            kEntrySize);
            ++runCount_;
            runLast_ = e.Offset;
            return;
        }
        EndRun();
        if (e.Type == 'O') {
            std::memcpy(short_.data(), entry, kEntrySize);
            runFirst_ = runLast_ = e.Offset;
            runCount_ = 1;
            return;
        }
        AddLiteral(entry, 1);
    }
    // count rows of the loaded file, the first at offset, each after the one before.
    void AddFileRows(std::uint64_t offset, RowIndex count) {
        EndRun();
        FlushLiteral();
        Append("O", 1);
        AppendU32(static_cast<std::uint32_t>(count));
        AppendU64(offset);
    }
    void Finish() {
        EndRun();
        FlushLiteral();
    }

  private:
    void EndRun() {
        if (runCount_ == 0)
            return;
        if (runCount_ < kMinFileRun) {
            AddLiteral(short_.data(), static_cast<size_t>(runCount_));
        } else {
            FlushLiteral();
            Append("O", 1);
            AppendU32(static_cast<std::uint32_t>(runCount_));
            AppendU64(runFirst_);
        }
        runCount_ = 0;
    }
    void AddLiteral(const unsigned char *entries, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (literalCount_ == kRunEntries)
                FlushLiteral();
            std::memcpy(&literal_[literalCount_ * kEntrySize], entries + i * kEntrySize,
                        kEntrySize);
            ++literalCount_;
        }
    }
    void FlushLiteral() {
        if (literalCount_ == 0)
            return;
        Append("L", 1);
        AppendU32(static_cast<std::uint32_t>(literalCount_));
        Append(literal_.data(), literalCount_ * kEntrySize);
        literalCount_ = 0;
    }
    std::vector<unsigned char> literal_ = std::vector<unsigned char>(kRunEntries * kEntrySize);
    size_t literalCount_ = 0;
    std::vector<unsigned char> short_ = std::vector<unsigned char>(kMinFileRun * kEntrySize);
    std::uint64_t runFirst_ = 0, runLast_ = 0;
    std::int64_t runCount_ = 0;
};

// Appends the snapshot of the index with its length before it.
void AppendSnapshot() {
    std::uint64_t lengthAt = Undo.End;
    AppendU64(0);
    SnapshotWriter snapshot;
    ForEachIndexPiece(
        [&](std::uint64_t offset, RowIndex count) { snapshot.AddFileRows(offset, count); },
        [&](const unsigned char *entries, RowIndex n) {
            for (RowIndex i = 0; i < n && Undo.Active; ++i)
                snapshot.Add(&entries[static_cast<size_t>(i) * kEntrySize]);
        });
    snapshot.Finish();
    Patch(lengthAt, Undo.End - lengthAt - 8);
}

// The loaded file becomes that of `generation`; the one loaded now is kept open.
void SwitchGeneration(std::uint32_t generation) {
    if (generation == Undo.Generation || generation >= Undo.Generations.size())
        return;
    UndoGeneration &current = MutableUndo.Generations[Undo.Generation];
    UndoGeneration &next = MutableUndo.Generations[generation];
    current.Fd = Store.LoadedFd;
    current.LfOnly = Store.LfOnly;
    current.Identity = Store.LoadedIdentity;
    MutableStore.LoadedFd = next.Fd;
    MutableStore.LfOnly = next.LfOnly;
    MutableStore.LoadedIdentity = next.Identity;
    next.Fd = -1;
    MutableUndo.Generation = generation;
    ForgetLoadedReadAhead();
}

// Builds the index of a snapshot that lies at `at` (its length before it).
bool RestoreSnapshot(std::uint64_t at) {
    BodyReader body(at);
    std::uint64_t length;
    if (!body.U64(&length))
        return false;
    std::uint64_t end = body.At() + length;
    ResetStoreKeepingJournal();
    IndexBuilder index(false);
    std::vector<unsigned char> entries(static_cast<size_t>(kRunEntries) * kEntrySize);
    bool ok = true;
    while (ok && body.At() < end) {
        char kind;
        std::uint32_t count;
        ok = body.Read(&kind, 1) && body.U32(&count);
        if (ok && kind == 'O') {
            std::uint64_t offset;
            ok = body.U64(&offset) && AddFileRows(index, Store.LoadedFd, offset, count);
        } else if (ok) {
            for (std::uint32_t done = 0; ok && done < count;) {
                std::uint32_t n = std::min<std::uint32_t>(count - done, kRunEntries);
                ok = body.Read(entries.data(), n * kEntrySize) &&
                     index.AddEntries(entries.data(), n);
                done += n;
            }
        }
    }
    int error = errno;
    ok = index.Finish() && ok;
    if (!ok && Undo.Active) {
        std::string problem = index.Problem().empty() ? std::strerror(error) : index.Problem();
        EndUndoHistory();
        ReportStoreNotice(
            {StoreNotice::About::HistoryRestore, Status::Failure(Status::Kind::Read, "", problem)});
    }
    return ok;
}

// ---- undoing and redoing ------------------------------------------------------------------

bool ApplyEntries(BodyReader &body, bool forward) {
    std::uint32_t row, count;
    if (!body.U32(&row) || !body.U32(&count) || count > static_cast<std::uint32_t>(kRunEntries))
        return false;
    size_t n = static_cast<size_t>(count) * kEntrySize;
    std::vector<unsigned char> &entries = run.Before; // the run is empty while applying
    if (!ReadBytes(body.At() + (forward ? n : 0), entries.data(), n))
        return false;
    return WriteEntries(static_cast<RowIndex>(row), static_cast<RowIndex>(count), entries.data());
}

bool ApplyDeletion(BodyReader &body, bool forward) {
    std::uint32_t row, count;
    if (!body.U32(&row) || !body.U32(&count))
        return false;
    RowIndex first = static_cast<RowIndex>(row);
    if (forward)
        return RemoveEntryRows(first, static_cast<RowIndex>(count));
    if (!InsertEntryRows(first, static_cast<RowIndex>(count)))
        return false;
    std::vector<unsigned char> &entries = run.Before;
    for (std::uint32_t done = 0; done < count;) {
        std::uint32_t n = std::min<std::uint32_t>(count - done, kRunEntries);
        if (!body.Read(entries.data(), n * kEntrySize))
            return false;
        if (!WriteEntries(first + static_cast<RowIndex>(done), static_cast<RowIndex>(n),
                          entries.data()))
            return false;
        done += n;
    }
    return true;
}

bool ApplyGeneration(BodyReader &body, bool forward) {
    unsigned char head[13];
    if (!body.Read(head, sizeof head))
        return false;
    std::uint32_t from = GetLe32(head + 5), to = GetLe32(head + 9);
    std::uint64_t snapshotA = body.At();
    std::uint64_t lengthA;
    if (!body.U64(&lengthA))
        return false;
    SwitchGeneration(forward ? to : from);
    return RestoreSnapshot(forward ? snapshotA + 8 + lengthA : snapshotA);
}

bool ApplyItem(const Item &item, bool forward) {
    BodyReader body(item.Body());
    std::uint32_t row, count;
    switch (item.Kind) {
    case 'W':
        return ApplyEntries(body, forward);
    case 'D':
        return ApplyDeletion(body, forward);
    case 'I':
        if (!body.U32(&row) || !body.U32(&count))
            return false;
        if (forward)
            return InsertEntryRows(static_cast<RowIndex>(row), static_cast<RowIndex>(count));
        return RemoveEntryRows(static_cast<RowIndex>(row), static_cast<RowIndex>(count));
    case 'G':
        return ApplyGeneration(body, forward);
    default:
        return true;
    }
}

bool ReadStepEnd(const Item &end, std::uint64_t *stepStart, RowIndex *firstRow) {
    BodyReader body(end.Body());
    std::uint64_t start;
    std::uint32_t row;
    if (!body.U64(&start) || !body.U32(&row))
        return false;
    *stepStart = start;
    *firstRow = static_cast<RowIndex>(row);
    return true;
}

// Whether the item is the 'G' of a save, which stands between steps (a merge's 'G' is an
// item of its step).
bool IsSave(const Item &item, bool *save) {
    char kind = 0;
    if (item.Kind == 'G' && !ReadBytes(item.Body(), &kind, 1))
        return false;
    *save = kind == 'S';
    return true;
}

// Walks back over the items of the step that ends at Position; false when it failed.
bool UndoItems(RowIndex *firstRow) {
    Item item;
    bool save = false;
    for (;;) {
        if (Undo.Position <= kHeaderSize || !ItemBefore(Undo.Position, &item) ||
            !IsSave(item, &save))
            return false;
        if (!save)
            break;
        // A save: the rows go back to the file as it was before it.
        if (!ApplyItem(item, false))
            return false;
        MutableUndo.Position = item.Start;
    }
    std::uint64_t stepStart;
    if (item.Kind != 'E' || !ReadStepEnd(item, &stepStart, firstRow))
        return false;
    for (std::uint64_t at = item.Start; at > stepStart;) {
        if (!ItemBefore(at, &item) || item.Start < stepStart || !ApplyItem(item, false))
            return false;
        at = item.Start;
    }
    MutableUndo.Position = stepStart;
    return true;
}

// Saves after the state shown are crossed at once: the state is then shown as it was
// loaded from the saved file.
bool CrossSavesForward() {
    Item item;
    bool save = false;
    while (Undo.Position < Undo.End) {
        if (!ItemAt(Undo.Position, &item) || !IsSave(item, &save))
            return false;
        if (!save)
            return true;
        if (!ApplyItem(item, true))
            return false;
        MutableUndo.Position = item.End();
    }
    return true;
}

bool RedoItems(RowIndex *firstRow) {
    if (!CrossSavesForward() || Undo.Position >= Undo.End)
        return false;
    Item item;
    for (std::uint64_t at = Undo.Position;;) {
        if (!ItemAt(at, &item))
            return false;
        if (item.Kind == 'E') {
            std::uint64_t start;
            if (!ReadStepEnd(item, &start, firstRow))
                return false;
            MutableUndo.Position = item.End();
            break;
        }
        if (!ApplyItem(item, true))
            return false;
        at = item.End();
    }
    return CrossSavesForward();
}

// Whether the state shown is the one on disk: only saves lie between it and the saved one
// (the redo steps kept over a save are made in the rows of the file before it, so the save
// is followed by its way back to them).
bool AtSavedState() {
    if (Undo.SavedPosition == kNoSavedPosition)
        return false;
    std::uint64_t at = std::min(Undo.Position, Undo.SavedPosition);
    std::uint64_t end = std::max(Undo.Position, Undo.SavedPosition);
    Item item;
    bool save = false;
    while (at < end) {
        if (!ItemAt(at, &item) || !IsSave(item, &save) || !save)
            return false;
        at = item.End();
    }
    return at == end;
}

// The first row of the step that undo (or redo) would take, without taking it; -1 when it
// cannot be read.
RowIndex NextStepRow(bool undo) {
    Item item;
    bool save = false;
    std::uint64_t at = Undo.Position;
    for (;;) {
        if (undo ? at <= kHeaderSize || !ItemBefore(at, &item)
                 : at >= Undo.End || !ItemAt(at, &item))
            return -1;
        if (!IsSave(item, &save))
            return -1;
        if (!save && (!undo && item.Kind != 'E')) {
            at = item.End();
            continue;
        }
        if (!save)
            break;
        at = undo ? item.Start : item.End();
    }
    std::uint64_t start;
    RowIndex row = -1;
    if (item.Kind != 'E' || !ReadStepEnd(item, &start, &row))
        return -1;
    return row;
}

// The first column where the row's text differs from `before`.
int FirstColumnChanged(RowIndex row, const std::string &before) {
    std::string_view now = ReadRowText(row).Text;
    size_t i = 0;
    while (i < before.size() && i < now.size() && now[i] == before[i])
        ++i;
    return static_cast<int>(i);
}

RowIndex Walk(bool undo, int *column) {
    if (!Undo.Active)
        return -1;
    CloseStep();
    if (!Flush() || (undo ? Undo.Position <= kHeaderSize : Undo.Position >= Undo.End))
        return -1;
    // The row's text before, for the column where the change was.
    RowIndex peeked = column ? NextStepRow(undo) : -1;
    std::string before;
    if (peeked >= 0 && peeked <= Store.LastRow)
        before = std::string(ReadRowText(peeked).Text);
    if (!Undo.Active)
        return -1;
    RowIndex firstRow = -1;
    MutableUndo.Applying = true;
    bool ok = undo ? UndoItems(&firstRow) : RedoItems(&firstRow);
    MutableUndo.Applying = false;
    if (!Undo.Active)
        return -1;
    if (!ok) {
        HistoryDamaged();
        return -1;
    }
    MutableStore.Modified = AtSavedState() ? 0 : 1;
    WriteHeader();
    RowIndex row = std::clamp<RowIndex>(firstRow, 0, Store.LastRow);
    if (column)
        *column = row == peeked ? FirstColumnChanged(row, before) : 0;
    return row;
}

// A save or merge is about to reload the file: the index before it goes into the history,
// and its loaded file stays open.
void BeginGeneration(char kind, RowIndex row) {
    int kept = ::fcntl(Store.LoadedFd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0 || !FlushChangeFile()) {
        // The states before cannot be kept: the history begins again at the reload.
        if (kept >= 0)
            Io().Close(kept);
        EndUndoHistory();
        return;
    }
    FlushRun();
    MutableUndo.Generations[Undo.Generation].Fd = kept;
    MutableUndo.Generations[Undo.Generation].LfOnly = Store.LfOnly;
    MutableUndo.Generations[Undo.Generation].Identity = Store.LoadedIdentity;
    auto next = static_cast<std::uint32_t>(Undo.Generations.size());
    MutableUndo.Generations.push_back(UndoGeneration{});
    MutableUndo.Generations.back().Since = Undo.End;
    MutableUndo.GenerationItem = BeginItem('G');
    Append(&kind, 1);
    AppendU32(static_cast<std::uint32_t>(row));
    AppendU32(Undo.Generation);
    AppendU32(next);
    AppendSnapshot();
    MutableUndo.ReloadPending = Undo.Active;
    MutableUndo.ReloadIsMerge = kind == 'M';
}

// After the save's item: a 'G' back from the saved file to the rows of the file before it
// (the index now, then the index before the save, as the save's item holds it), then the
// redo steps that were set aside.
void PutRedoBack() {
    if (aside.Fd < 0)
        return;
    RedoAside redo = aside;
    aside = RedoAside{};
    std::uint32_t now = Undo.Generation;
    std::uint64_t before = Undo.GenerationItem + kItemHead + 13;
    unsigned char b[8];
    if (!Flush() || !ReadBytes(before, b, sizeof b)) {
        Io().Close(redo.Fd);
        return;
    }
    std::uint64_t beforeLength = 8 + GetLe64(b);
    std::uint64_t start = BeginItem('G');
    char kind = 'S';
    Append(&kind, 1);
    AppendU32(~std::uint32_t{0});
    AppendU32(now);
    AppendU32(redo.Generation);
    AppendSnapshot();
    std::uint64_t end = Undo.End;
    if (Flush() && !CopyBytes(Undo.HistoryFd, before, beforeLength, Undo.HistoryFd, &end))
        HistoryFailed(Status::Kind::Write, errno);
    MutableUndo.End = end;
    EndItem(start, 'G');
    std::uint64_t tail = Undo.End;
    if (Flush() && !CopyBytes(redo.Fd, 0, redo.Length, Undo.HistoryFd, &tail))
        HistoryFailed(Status::Kind::Write, errno);
    Io().Close(redo.Fd);
    if (!Undo.Active)
        return;
    std::uint64_t moved = Undo.End - redo.From;
    std::uint64_t at = Undo.End;
    MutableUndo.End = tail;
    // A step's end names the offset of its first item: it moved with the step.
    for (Item item; at < Undo.End && Undo.Active; at = item.End()) {
        if (!ItemAt(at, &item))
            return;
        std::uint64_t start;
        RowIndex row;
        if (item.Kind == 'E' && ReadStepEnd(item, &start, &row))
            Patch(item.Body(), start + moved);
    }
    for (size_t g = 0; g < Undo.Generations.size(); ++g)
        if (g != now && Undo.Generations[g].Since >= redo.From)
            MutableUndo.Generations[g].Since += moved;
}

void FinishGeneration() {
    AppendSnapshot();
    EndItem(Undo.GenerationItem, 'G');
    if (!Undo.Active)
        return;
    MutableUndo.ReloadPending = false;
    MutableUndo.Generation = static_cast<std::uint32_t>(Undo.Generations.size() - 1);
    MutableUndo.Generations.back().LfOnly = Store.LfOnly;
    if (Undo.ReloadIsMerge) {
        // The merged file is on disk, yet it is a change until it is saved (or undone, when
        // the file is put back as it was at exit).
        MutableUndo.SavedPosition = kNoSavedPosition;
        EndUndoStep();
    } else if (Undo.StepOpen) {
        MutableUndo.SavedPosition = kNoSavedPosition;
        MutableUndo.SavedAtStepEnd = true;
    } else {
        MutableUndo.Position = Undo.End;
        MutableUndo.SavedPosition = Undo.Position;
        PutRedoBack();
    }
    if (Flush())
        WriteHeader();
}

void StartUndoHistory() {
    EndUndoHistory();
    if (Store.ViewOnly || Store.WorkDir.empty())
        return;
    failureShown = false;
    MutableUndo.HistoryPath = JoinPath(Store.WorkDir, Store.InstanceTag + "undo.his");
    MutableUndo.HistoryFd = OpenNewWorkFile(Undo.HistoryPath, O_RDWR);
    if (Undo.HistoryFd < 0) {
        HistoryFailed(Status::Kind::Write, errno);
        return;
    }
    MutableUndo.Active = true;
    MutableUndo.Position = MutableUndo.End = MutableUndo.SavedPosition = kHeaderSize;
    MutableUndo.Generation = 0;
    MutableUndo.Generations.assign(1, UndoGeneration{-1, Store.LfOnly});
    WriteHeader();
}

} // namespace

// ---- recording (the primitives of the store) ------------------------------------------------

namespace store_detail {

bool HistoryRecords() { return Undo.Active && !Undo.Applying && !Undo.Loading; }

void RecordEntriesWritten(RowIndex first, RowIndex count, const unsigned char *before,
                          const unsigned char *after) {
    if (count <= 0)
        return;
    StartRecord(first);
    for (RowIndex i = 0; i < count && Undo.Active; ++i) {
        RowIndex row = first + i;
        size_t at = static_cast<size_t>(i) * kEntrySize;
        if (run.Count > 0 && row >= run.First && row < run.First + run.Count) {
            // The row was rewritten within this run: it keeps its first "before".
            std::memcpy(&run.After[static_cast<size_t>(row - run.First) * kEntrySize], after + at,
                        kEntrySize);
            continue;
        }
        if (run.Count > 0 && (row != run.First + run.Count || run.Count == kRunEntries))
            FlushRun();
        if (run.Count == 0)
            run.First = row;
        size_t slot = static_cast<size_t>(run.Count) * kEntrySize;
        std::memcpy(&run.Before[slot], before + at, kEntrySize);
        std::memcpy(&run.After[slot], after + at, kEntrySize);
        ++run.Count;
    }
}

void RecordRowsInserted(RowIndex row, RowIndex count) {
    if (count <= 0)
        return;
    StartRecord(row);
    FlushRun();
    unsigned char body[8];
    PutLe32(body, static_cast<std::uint32_t>(row));
    PutLe32(body + 4, static_cast<std::uint32_t>(count));
    AppendItem('I', body, sizeof body);
}

void RecordRowsDeleted(RowIndex row, RowIndex count, RowIndex readFrom) {
    if (readFrom < 0)
        readFrom = row;
    if (count <= 0)
        return;
    StartRecord(row);
    FlushRun();
    std::uint64_t start = BeginItem('D', 8 + static_cast<std::uint64_t>(count) * kEntrySize);
    AppendU32(static_cast<std::uint32_t>(row));
    AppendU32(static_cast<std::uint32_t>(count));
    std::vector<unsigned char> &entries = run.Before;
    for (RowIndex done = 0; done < count && Undo.Active;) {
        RowIndex n = std::min(count - done, kRunEntries);
        ReadEntries(readFrom + done, n, entries.data());
        Append(entries.data(), static_cast<size_t>(n) * kEntrySize);
        done += n;
    }
    EndItem(start, 'D', true);
}

QuietRowChange::QuietRowChange() { ++MutableUndo.QuietChanges; }
QuietRowChange::~QuietRowChange() { --MutableUndo.QuietChanges; }

} // namespace store_detail

// ---- the history's operations ---------------------------------------------------------------

void BeginUndoStep() {
    if (Undo.Depth == 0)
        CloseStep(); // changes made outside any step so far
    ++MutableUndo.Depth;
}

void EndUndoStep() {
    if (Undo.Depth > 0 && --MutableUndo.Depth == 0)
        CloseStep();
}

bool CanUndo() {
    return Undo.Active && (Undo.Position > kHeaderSize || Undo.StepOpen || Store.PendingRow != -1);
}

bool CanRedo() {
    return Undo.Active && Undo.Position < Undo.End && !Undo.StepOpen && Store.PendingRow == -1;
}

namespace {

// A walk across a save builds the index anew in the rows of another file: the journal tells
// it at once, so that a crash before the next idle moment still finds it.
RowIndex WalkAndJournal(bool back, int *column) {
    std::uint32_t generation = Undo.Generation;
    RowIndex row = Walk(back, column);
    if (Undo.Generation != generation)
        WriteJournalNow(false);
    return row;
}

} // namespace

RowIndex UndoStep(int *column) { return WalkAndJournal(true, column); }
RowIndex RedoStep(int *column) { return WalkAndJournal(false, column); }

void KeepUndoHistoryOverReload() {
    if (!Undo.Active || Undo.ReloadPending || !Store.FileOpen || Store.LoadedFd < 0)
        return;
    if (!Undo.StepOpen) {
        if (Undo.End == kHeaderSize)
            return; // nothing to undo or redo: the history begins afresh with the reload
        if (Undo.Position < Undo.End && !SetRedoAside())
            DropRedo();
    }
    if (Undo.Active)
        BeginGeneration('S', -1);
}

void BeginMergeGeneration(RowIndex row) {
    if (!Undo.Active || Undo.ReloadPending || Store.LoadedFd < 0)
        return;
    BeginUndoStep();
    StartRecord(row);
    if (Undo.Active)
        BeginGeneration('M', row);
    if (!Undo.ReloadPending)
        EndUndoStep();
}

void StartOrContinueUndoHistory(bool loaded) {
    MutableUndo.Loading = false;
    if (!loaded)
        EndUndoHistory();
    else if (Undo.ReloadPending)
        FinishGeneration();
    else
        StartUndoHistory();
}

void EndUndoHistory() {
    ForgetRedoAside();
    if (Undo.HistoryFd >= 0) {
        Io().Close(Undo.HistoryFd);
        Io().Unlink(Undo.HistoryPath);
    }
    for (const UndoGeneration &g : Undo.Generations)
        if (g.Fd >= 0)
            Io().Close(g.Fd);
    int depth = Undo.Depth;
    if (Undo.ReloadPending && Undo.ReloadIsMerge && depth > 0)
        --depth; // the merge's step ends with it
    MutableUndo = UndoState{};
    MutableUndo.Depth = depth; // the caller's steps still close
    out.Used = 0;
    run.Count = 0;
}

void BeginUndoLoading() { MutableUndo.Loading = true; }

void ForgetSavedUndoState() { MutableUndo.SavedPosition = kNoSavedPosition; }

void ResetUndoState() {
    EndUndoHistory();
    MutableUndo = UndoState{};
    failureShown = false;
}

} // namespace vantor

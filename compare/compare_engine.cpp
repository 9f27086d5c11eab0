// The compare engine: line comparison through the two windows, the greedy look-ahead over the
// open gap, the finishing steps and the records.
#include "compare/compare_engine.h"
#include "compare/compare_internal.h"

#include "base/endian.h"
#include "base/io.h"
#include "compare/compare_io.h"
#include "compare/fewest_changes.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

template <> CompareState OwnedState<CompareState, compare_detail::Owner>::state_{};

namespace {

using compare_io::CloseHandle;
using compare_io::NoteFailure;

CompareState &C = MutableCompare;

// A window serves the byte at p while p lies from its start to its start + half the window;
// otherwise it is loaded again from p taken down to a multiple of a quarter of the window.
constexpr FilePosition kWindowServed = kWindowBytes / 2;
constexpr FilePosition kWindowAlign = kWindowBytes / 4;

// ---- records ------------------------------------------------------------------------

std::vector<unsigned char> blockBytes(static_cast<size_t>(kResultBlockRecords) *
                                      kResultRecordBytes);

void EncodeRecord(const CompareRecord &r, unsigned char *out) {
    out[0] = static_cast<unsigned char>(r.Kind);
    PutLe64(out + 1, r.StartA);
    PutLe64(out + 9, r.StartB);
}

CompareRecord DecodeRecord(const unsigned char *in) {
    return CompareRecord{static_cast<char>(in[0]), GetLe64(in + 1), GetLe64(in + 9)};
}

FilePosition ResultOffset(RecordIndex k) {
    return static_cast<FilePosition>(k - kTableRecords) * kResultRecordBytes;
}

bool IsDirty(const ResultBlock &block) { return block.DirtyLow <= block.DirtyHigh; }

void MarkClean(ResultBlock &block) {
    block.DirtyLow = kResultBlockRecords;
    block.DirtyHigh = -1;
}

void FlushBlock(ResultBlock &block) {
    if (!IsDirty(block))
        return;
    RecordIndex count = block.DirtyHigh - block.DirtyLow + 1;
    for (RecordIndex n = 0; n < count; ++n)
        EncodeRecord(block.Records[block.DirtyLow + n], &blockBytes[n * kResultRecordBytes]);
    if (!PwriteFully(C.ResultHandle, blockBytes.data(), count * kResultRecordBytes,
                     ResultOffset(block.First + block.DirtyLow)))
        NoteFailure(C.Files.ResultFile, errno);
    MarkClean(block);
}

void LoadBlock(ResultBlock &block, RecordIndex first) {
    block.First = first;
    MarkClean(block);
    block.Records.assign(kResultBlockRecords, CompareRecord());
    long long got =
        PreadFully(C.ResultHandle, blockBytes.data(), blockBytes.size(), ResultOffset(first));
    if (got < 0) {
        NoteFailure(C.Files.ResultFile, errno);
        return;
    }
    for (long long n = 0; n < got / kResultRecordBytes; ++n)
        block.Records[n] = DecodeRecord(&blockBytes[n * kResultRecordBytes]);
}

void FlushBlocks() {
    for (ResultBlock &block : C.Blocks)
        FlushBlock(block);
}

void DropBlocks() {
    for (ResultBlock &block : C.Blocks)
        block = ResultBlock();
    C.HotBlock = 0;
}

inline CompareRecord &BlockSlot(ResultBlock &block, RecordIndex n, bool write) {
    if (write) {
        block.DirtyLow = std::min(block.DirtyLow, n);
        block.DirtyHigh = std::max(block.DirtyHigh, n);
    }
    return block.Records[n];
}

// The other cached block, or the one used less recently loaded with the block of k.
CompareRecord &ColdRecordSlot(RecordIndex k, bool write) {
    RecordIndex first = k - (k - kTableRecords) % kResultBlockRecords;
    C.HotBlock ^= 1;
    ResultBlock &block = C.Blocks[C.HotBlock];
    if (block.First != first) {
        FlushBlock(block);
        LoadBlock(block, first);
    }
    return BlockSlot(block, k - first, write);
}

// The record in the table, or in the cached block of the result file that holds it.
inline CompareRecord &RecordSlot(RecordIndex k, bool write) {
    if (k < kTableRecords)
        return C.Table[k];
    ResultBlock &hot = C.Blocks[C.HotBlock];
    RecordIndex n = k - hot.First;
    if (hot.First >= 0 && n >= 0 && n < kResultBlockRecords)
        return BlockSlot(hot, n, write);
    return ColdRecordSlot(k, write);
}

inline void CountKind(char kind, int delta) {
    switch (kind) {
    case kSame:
        C.Matches += delta;
        break;
    case kModified:
        C.Mods += delta;
        break;
    case kInserted:
        C.Inserts += delta;
        break;
    case kDeleted:
        C.Deletes += delta;
        break;
    default:
        break;
    }
}

FilePosition StartA(RecordIndex k) { return RecordSlot(k, false).StartA; }
FilePosition StartB(RecordIndex k) { return RecordSlot(k, false).StartB; }
void SetStartA(RecordIndex k, FilePosition p) { RecordSlot(k, true).StartA = p; }
void SetStartB(RecordIndex k, FilePosition p) { RecordSlot(k, true).StartB = p; }

void SetKind(RecordIndex k, char kind) {
    CompareRecord &r = RecordSlot(k, true);
    CountKind(r.Kind, -1);
    r.Kind = kind;
    CountKind(kind, 1);
    if (kind != kInserted)
        C.LastRecordA = std::max(C.LastRecordA, k);
    if (kind != kDeleted)
        C.LastRecordB = std::max(C.LastRecordB, k);
}

// All of record k at once (the fewest-changes method writes each record once, in order).
void SetRecord(RecordIndex k, char kind, FilePosition startA, FilePosition startB) {
    CompareRecord &r = RecordSlot(k, true);
    CountKind(r.Kind, -1);
    r = CompareRecord{kind, startA, startB};
    CountKind(kind, 1);
    if (kind != kInserted)
        C.LastRecordA = k;
    if (kind != kDeleted)
        C.LastRecordB = k;
}

// ---- bytes --------------------------------------------------------------------------

struct Side {
    ByteWindow &Window;
    std::int64_t Last;
    const std::string &Path;
};

Side SideA() { return Side{C.WindowA, C.LastA, C.Files.File1}; }
Side SideB() { return Side{C.WindowB, C.LastB, C.Files.File2}; }

bool HasLine(const Side &s, FilePosition p) { return static_cast<std::int64_t>(p) <= s.Last; }

void LoadWindow(const Side &s, FilePosition p) {
    ByteWindow &w = s.Window;
    w.Start = p - p % kWindowAlign;
    w.Loaded = true;
    w.Bytes.resize(kWindowBytes);
    long long got = PreadFully(w.Handle, w.Bytes.data(), kWindowBytes, w.Start);
    if (got < 0) {
        NoteFailure(s.Path, errno);
        got = 0;
    }
    std::memset(w.Bytes.data() + got, 0, kWindowBytes - got);
}

// Makes the window serve p (p within the file).
inline void Serve(const Side &s, FilePosition p) {
    const ByteWindow &w = s.Window;
    if (!w.Loaded || p < w.Start || p - w.Start > kWindowServed)
        LoadWindow(s, p);
}

// The byte at p, or -1 past the end of the file.
inline int ByteAt(const Side &s, FilePosition p) {
    if (!HasLine(s, p))
        return -1;
    Serve(s, p);
    return s.Window.Bytes[p - s.Window.Start];
}

// The bytes from p (within the file) that the window serves without loading again.
inline size_t Span(const Side &s, FilePosition p, const unsigned char **bytes) {
    Serve(s, p);
    const ByteWindow &w = s.Window;
    FilePosition end = std::min<FilePosition>(w.Start + kWindowServed + 1, s.Last + 1);
    *bytes = w.Bytes.data() + (p - w.Start);
    return static_cast<size_t>(end - p);
}

// The position after the next LF from p, or the end of the file.
FilePosition SkipLine(const Side &s, FilePosition p) {
    while (HasLine(s, p)) {
        const unsigned char *bytes;
        size_t n = Span(s, p, &bytes);
        if (const void *lf = std::memchr(bytes, '\n', n))
            return p + (static_cast<const unsigned char *>(lf) - bytes) + 1;
        p += n;
    }
    return s.Last + 1;
}

// ---- one line against another -------------------------------------------------------

struct LineScan {
    FilePosition pA, pB;
    std::int64_t count = 0; // character comparisons made
    int beforeA = -1;       // the byte of file 1 before pA in this line
    bool equal = false;
    FilePosition nextA = 0, nextB = 0;
};

// After a difference an empty CR LF line (the LF its second comparison) brings nothing back
// into step.
bool EndsEqual(std::int64_t lfComparison, int beforeLf) {
    return !(lfComparison == 2 && beforeLf == '\r' && !C.LastEqual);
}

void Decide(LineScan &scan, bool equal, FilePosition nextA, FilePosition nextB) {
    scan.equal = equal;
    scan.nextA = nextA;
    scan.nextB = nextB;
}

// The first k < n at which a[k] differs from b[k] or a[k] is LF; n when there is none.
// Eight bytes at a time, little-endian or big-endian alike.
size_t FirstStop(const unsigned char *a, const unsigned char *b, size_t n) {
    constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
    constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7Full, lfs = 0x0A0A0A0A0A0A0A0Aull;
    size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t wa, wb;
        std::memcpy(&wa, a + k, 8);
        std::memcpy(&wb, b + k, 8);
        std::uint64_t x = wa ^ wb, l = wa ^ lfs;
        std::uint64_t differ = (((x & lows) + lows) | x) & highs; // exact: high bit per byte
        std::uint64_t lf = (l - ones) & ~l & highs;               // exact for the first LF
        if (std::uint64_t stop = differ | lf) {
            if constexpr (std::endian::native == std::endian::little)
                return k + static_cast<size_t>(std::countr_zero(stop)) / 8;
            else
                break; // the bytes below find it
        }
    }
    while (k < n && a[k] == b[k] && a[k] != '\n')
        ++k;
    return k;
}

// Compares whole runs of bytes while neither line reaches the end of its file; false when an
// end is reached before the lines are decided.
bool ScanExact(const Side &a, const Side &b, LineScan &scan) {
    while (HasLine(a, scan.pA) && HasLine(b, scan.pB)) {
        const unsigned char *bytesA, *bytesB;
        size_t n = std::min(Span(a, scan.pA, &bytesA), Span(b, scan.pB, &bytesB));
        size_t k = FirstStop(bytesA, bytesB, n);
        if (k == n) {
            scan.count += n;
            scan.beforeA = bytesA[n - 1];
            scan.pA += n;
            scan.pB += n;
            continue;
        }
        int ca = bytesA[k], cb = bytesB[k];
        if (ca == cb) {
            int beforeLf = k >= 1 ? bytesA[k - 1] : scan.beforeA;
            Decide(scan, EndsEqual(scan.count + k + 1, beforeLf), scan.pA + k + 1, scan.pB + k + 1);
        } else {
            Decide(scan, false, ca == '\n' ? scan.pA + k + 1 : SkipLine(a, scan.pA + k),
                   cb == '\n' ? scan.pB + k + 1 : SkipLine(b, scan.pB + k));
        }
        return true;
    }
    return false;
}

bool IsSpace(int c) { return c == ' ' || c == '\t'; }

// Where a line ends at c (LF, or CR LF), the position after its line end; 0 otherwise.
FilePosition LineEndAfter(const Side &s, FilePosition p, int c) {
    if (c == '\n')
        return p + 1;
    if (c == '\r' && ByteAt(s, p + 1) == '\n')
        return p + 2;
    return 0;
}

// Byte by byte, skipping spaces and tabs with IgnoreSpaces. The end of a file ends its last
// line as LF or CR LF would; a line is equal to another only when both match to their ends.
void ScanBytes(const Side &a, const Side &b, LineScan &scan) {
    for (;;) {
        if (C.IgnoreSpaces) {
            for (int c; IsSpace(c = ByteAt(a, scan.pA)); ++scan.pA)
                scan.beforeA = c;
            while (IsSpace(ByteAt(b, scan.pB)))
                ++scan.pB;
        }
        int ca = ByteAt(a, scan.pA), cb = ByteAt(b, scan.pB);
        ++scan.count;
        if (ca == cb && ca != '\n') {
            if (ca < 0)
                return Decide(scan, true, scan.pA, scan.pB);
            scan.beforeA = ca;
            ++scan.pA;
            ++scan.pB;
            continue;
        }
        if (ca == '\n' && cb == '\n')
            return Decide(scan, EndsEqual(scan.count, scan.beforeA), scan.pA + 1, scan.pB + 1);
        if (cb < 0) {
            if (FilePosition after = LineEndAfter(a, scan.pA, ca)) {
                bool cr = ca == '\r';
                return Decide(scan, EndsEqual(scan.count + (cr ? 1 : 0), cr ? '\r' : scan.beforeA),
                              after, scan.pB);
            }
        } else if (ca < 0) {
            if (FilePosition after = LineEndAfter(b, scan.pB, cb))
                return Decide(scan, true, scan.pA, after);
        }
        FilePosition nextA = ca < 0 ? scan.pA : ca == '\n' ? scan.pA + 1 : SkipLine(a, scan.pA);
        FilePosition nextB = cb < 0 ? scan.pB : cb == '\n' ? scan.pB + 1 : SkipLine(b, scan.pB);
        return Decide(scan, false, nextA, nextB);
    }
}

// Decides the lines starting at scan.pA and scan.pB.
void MatchLines(LineScan &scan) {
    Side a = SideA(), b = SideB();
    FilePosition pA = scan.pA, pB = scan.pB;
    if (!HasLine(a, pA) || !HasLine(b, pB)) {
        // A line that is not there (past the end of its file) matches nothing.
        Decide(scan, false, HasLine(a, pA) ? SkipLine(a, pA) : pA,
               HasLine(b, pB) ? SkipLine(b, pB) : pB);
        return;
    }
    if (!C.IgnoreSpaces) {
        if (!ScanExact(a, b, scan))
            ScanBytes(a, b, scan);
        return;
    }
    // Lines equal byte for byte are equal without their spaces too, unless an empty CR LF line
    // with blanks could count differently (after a difference).
    if (C.LastEqual && ScanExact(a, b, scan) && scan.equal)
        return;
    scan = LineScan{pA, pB};
    ScanBytes(a, b, scan);
}

// ---- the passes ---------------------------------------------------------------------

bool LineA(RecordIndex k) { return HasLine(SideA(), StartA(k)); }
bool LineB(RecordIndex k) { return HasLine(SideB(), StartB(k)); }

// Lets the caller handle pending messages; true when the compare is to stop (the caller's
// Stop, or a file that could not be read or written). A stop marks both ends as reached.
bool Poll() {
    if (!C.Stopped && !C.Failed && C.Yield && C.Yield())
        C.Stopped = true;
    if (!C.Stopped && !C.Failed)
        return false;
    C.EndA = C.EndB = true;
    return true;
}

constexpr RecordIndex kNotFound = -1;
constexpr RecordIndex kStoppedSearch = -2;

// A line of file 1 in the gap against the newest line of file 2; the nearest wins.
RecordIndex FirstSearch() {
    for (RecordIndex e = 0; e <= C.d; ++e) {
        if (Poll())
            return kStoppedSearch;
        if (CompareLines(C.j + e, C.i))
            return e;
    }
    return kNotFound;
}

// The newest line of file 1 against a line of file 2 in the gap.
RecordIndex SecondSearch() {
    for (RecordIndex e = 0; e < C.d; ++e) {
        if (Poll())
            return kStoppedSearch;
        if (CompareLines(C.i, C.j + e))
            return e;
    }
    return kNotFound;
}

// File 1's line e of the gap matched file 2's newest line: e lines are paired as changed,
// the other lines of file 2 in the gap are inserted.
void TakeFirstMatch(RecordIndex e) {
    SetStartA(C.i + 1, StartA(C.j + e + 1));
    SetStartA(C.i, StartA(C.j + e));
    SetKind(C.i, kSame);
    for (RecordIndex n = 0; n < e; ++n) {
        SetKind(C.i - C.d, kModified);
        SetStartA(C.i - C.d, StartA(C.j));
        --C.d;
        ++C.j;
    }
    for (; C.d > 0; --C.d) {
        SetKind(C.i - C.d, kInserted);
        SetStartA(C.i - C.d, StartA(C.j));
    }
}

// File 1's newest line matched file 2's line e of the gap: e lines are paired as changed,
// the other lines of file 1 in the gap are deleted.
void TakeSecondMatch(RecordIndex e) {
    SetStartB(C.i + 1, StartB(C.j + e + 1));
    SetStartB(C.i, StartB(C.j + e));
    SetKind(C.i, kSame);
    for (RecordIndex n = 0; n < e; ++n) {
        SetStartB(C.i - C.d, StartB(C.j));
        SetKind(C.i - C.d, kModified);
        --C.d;
        ++C.j;
    }
    for (; C.d > 0; --C.d) {
        SetStartB(C.i - C.d, StartB(C.j));
        SetKind(C.i - C.d, kDeleted);
    }
}

void NextPass() {
    C.d = 0;
    C.i += 1;
    C.j = C.i;
}

// Records the gap still holds pair the lines they carry: both, a changed pair; one, a line
// only that file has. Returns the first record after them.
RecordIndex SettleGap() {
    for (RecordIndex k = C.i - C.d; k < C.i; ++k) {
        bool a = LineA(k), b = LineB(k);
        if (!a && !b)
            return k;
        SetKind(k, a && b ? kModified : a ? kDeleted : kInserted);
    }
    return C.i;
}

// The lines left over in one file when the other has ended, each a record of its own.
void Finish() {
    RecordIndex next = C.d > 0 ? SettleGap() : C.i;
    FilePosition posA = StartA(next), posB = StartB(next);
    Side a = SideA(), b = SideB();
    C.EndA = C.EndA || !HasLine(a, posA);
    C.EndB = C.EndB || !HasLine(b, posB);
    while (!C.EndA && !Poll()) {
        SetStartA(next, posA);
        SetStartB(next, posB);
        SetKind(next++, kDeleted);
        posA = SkipLine(a, posA);
        C.EndA = !HasLine(a, posA);
    }
    while (!C.EndB && !Poll()) {
        SetStartA(next, posA);
        SetStartB(next, posB);
        SetKind(next++, kInserted);
        posB = SkipLine(b, posB);
        C.EndB = !HasLine(b, posB);
    }
    C.LastRecord = next - 1;
}

// The first steps of the passes while the files are in step (no gap): true at the first
// pair of lines that differ (record i), false when an end is reached or the compare stops.
bool RunInStep() {
    Side a = SideA(), b = SideB();
    for (;; NextPass()) {
        const CompareRecord &r = RecordSlot(C.i, false);
        if (!HasLine(a, r.StartA) || !HasLine(b, r.StartB) || Poll())
            return false;
        LineScan scan{r.StartA, r.StartB};
        MatchLines(scan);
        C.LastEqual = scan.equal;
        CompareRecord &next = RecordSlot(C.i + 1, true);
        next.StartA = scan.nextA;
        next.StartB = scan.nextB;
        if (!scan.equal)
            return true;
        SetKind(C.i, kSame);
    }
}

void RunPasses() {
    C.i = C.j = C.d = 0;
    for (;;) {
        if (C.d == 0) {
            if (!RunInStep())
                break;
        } else {
            if (Poll())
                break;
            if (CompareLines(C.i, C.i)) {
                SetKind(C.i, kSame);
                for (RecordIndex k = C.i - C.d; k < C.i; ++k)
                    SetKind(k, kModified);
                NextPass();
                continue;
            }
        }
        ++C.i;
        ++C.d;
        RecordIndex e = FirstSearch();
        if (e == kStoppedSearch)
            break;
        if (e >= 0) {
            TakeFirstMatch(e);
            NextPass();
            continue;
        }
        // Both files have ended within the gap: nothing further can match.
        if (!LineA(C.i) && !LineB(C.i))
            break;
        e = SecondSearch();
        if (e == kStoppedSearch)
            break;
        if (e >= 0) {
            TakeSecondMatch(e);
            NextPass();
            continue;
        }
        if (C.d <= C.LookAhead)
            continue;
        // Nothing within the look-ahead: the gap is given up, its first lines paired.
        C.d = 0;
        SetKind(C.j, kModified);
        C.j += 1;
        C.i = C.j;
    }
    Finish();
}

// ---- the fewest-changes method -------------------------------------------------------

// Writes the records of the script in order. Each pair the script leaves unchanged is
// compared on its bytes first (its hashes only said it might be the same); a run of changed
// lines is recorded as the look-ahead records a gap: its first lines paired 'M', the rest 'D'
// or 'I' each.
class RecordWriter final : public fewest::ScriptSink {
  public:
    RecordWriter(FilePosition posA, FilePosition posB, RecordIndex next)
        : a_(SideA()), b_(SideB()), runA_(posA), runB_(posB), curA_(posA), curB_(posB),
          next_(next) {}

    void Same(fewest::LineCount n) override {
        for (; n > 0 && !Halted(); --n) {
            LineScan scan{curA_, curB_};
            C.LastEqual = true;
            MatchLines(scan);
            FilePosition pairA = curA_, pairB = curB_;
            curA_ = scan.nextA;
            curB_ = scan.nextB;
            if (!scan.equal) { // two different lines with one hash
                ++changedA_;
                ++changedB_;
                continue;
            }
            EndChangedRun();
            Put(kSame, pairA, pairB);
        }
    }
    void Deleted(fewest::LineCount n) override {
        for (; n > 0 && !Halted(); --n, ++changedA_)
            curA_ = SkipLine(a_, curA_);
    }
    void Inserted(fewest::LineCount n) override {
        for (; n > 0 && !Halted(); --n, ++changedB_)
            curB_ = SkipLine(b_, curB_);
    }

    // The changed run still open, and the lines after the script (none unless the search
    // stopped); the last record.
    void End() {
        if (!Halted())
            EndChangedRun();
        C.LastRecord = next_ - 1;
    }

  private:
    bool Halted() {
        if ((++polls_ & 255) == 0)
            Poll();
        return C.Stopped || C.Failed;
    }

    void Put(char kind, FilePosition posA, FilePosition posB) {
        SetRecord(next_++, kind, posA, posB);
    }

    void EndChangedRun() {
        FilePosition posA = runA_, posB = runB_;
        for (; changedA_ > 0 && changedB_ > 0; --changedA_, --changedB_) {
            Put(kModified, posA, posB);
            posA = SkipLine(a_, posA);
            posB = SkipLine(b_, posB);
        }
        for (; changedA_ > 0; --changedA_) {
            Put(kDeleted, posA, posB);
            posA = SkipLine(a_, posA);
        }
        for (; changedB_ > 0; --changedB_) {
            Put(kInserted, posA, posB);
            posB = SkipLine(b_, posB);
        }
        runA_ = curA_;
        runB_ = curB_;
    }

    Side a_, b_;
    FilePosition runA_, runB_; // the first line of the changed run (or the next line)
    FilePosition curA_, curB_; // the next line of the script
    std::int64_t changedA_ = 0, changedB_ = 0;
    RecordIndex next_;
    unsigned polls_ = 0;
};

bool PollForSearch() { return Poll(); }

// The lines of the common start of both files that are the same bytes, each a record 'S',
// found a megabyte at a time; returns where the first line not wholly among them starts.
FilePosition SameBytesStart(RecordIndex &next) {
    constexpr std::size_t kChunk = 1 << 20;
    std::vector<unsigned char> bytesA(kChunk), bytesB(kChunk);
    FilePosition size = static_cast<FilePosition>(std::min(C.LastA, C.LastB) + 1);
    FilePosition lineStart = 0;
    for (FilePosition p = 0; p < size && !Poll();) {
        std::size_t want = static_cast<std::size_t>(std::min<FilePosition>(kChunk, size - p));
        long long gotA = PreadFully(C.WindowA.Handle, bytesA.data(), want, p);
        long long gotB = PreadFully(C.WindowB.Handle, bytesB.data(), want, p);
        if (gotA < 0 || gotB < 0) {
            NoteFailure(gotA < 0 ? C.Files.File1 : C.Files.File2, errno);
            break;
        }
        std::size_t n = static_cast<std::size_t>(std::min(gotA, gotB)), same = 0;
        while (same < n) {
            std::size_t step = std::min<std::size_t>(4096, n - same);
            if (std::memcmp(bytesA.data() + same, bytesB.data() + same, step) != 0) {
                while (bytesA[same] == bytesB[same])
                    ++same;
                break;
            }
            same += step;
        }
        for (const unsigned char *at = bytesA.data(), *end = at + same;;) {
            const void *lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
            if (!lf)
                break;
            SetRecord(next++, kSame, lineStart, lineStart);
            at = static_cast<const unsigned char *>(lf) + 1;
            lineStart = p + static_cast<FilePosition>(at - bytesA.data());
        }
        if (same < want)
            break;
        p += want;
    }
    return lineStart;
}

void RunFewest() {
    Side a = SideA(), b = SideB();
    RecordIndex next = 0;
    // The common start is compared on the bytes as it is read: identical files cost one read.
    FilePosition posA = SameBytesStart(next), posB = posA;
    while (HasLine(a, posA) && HasLine(b, posB) && !Poll()) {
        LineScan scan{posA, posB};
        C.LastEqual = true;
        MatchLines(scan);
        if (!scan.equal)
            break;
        SetRecord(next++, kSame, posA, posB);
        posA = scan.nextA;
        posB = scan.nextB;
    }
    RecordWriter writer(posA, posB, next);
    if (!C.Stopped && !C.Failed && (HasLine(a, posA) || HasLine(b, posB))) {
        fewest::ScriptInput input;
        input.HandleA = C.WindowA.Handle;
        input.HandleB = C.WindowB.Handle;
        input.FromA = posA;
        input.FromB = posB;
        input.LastA = C.LastA;
        input.LastB = C.LastB;
        input.IgnoreSpaces = C.IgnoreSpaces;
        input.HashMask = C.HashMask;
        input.PathA = C.Files.File1;
        input.PathB = C.Files.File2;
        input.HashFile = C.Files.HashFile;
        if (!fewest::FindScript(input, PollForSearch, writer) && !C.Failed)
            Poll(); // stopped: the records so far stand
    }
    writer.End();
    C.EndA = C.EndB = true;
}

// ---- files --------------------------------------------------------------------------

int OpenCompared(const std::string &path, ByteWindow &window, std::int64_t &last) {
    window = ByteWindow();
    // Not waited on when it is a FIFO: refused below as what is not a regular file.
    window.Handle = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (window.Handle < 0) {
        NoteFailure(path, errno);
        return -1;
    }
    struct stat st;
    if (::fstat(window.Handle, &st) != 0) {
        NoteFailure(path, errno);
        return -1;
    }
    if (S_ISDIR(st.st_mode)) {
        NoteFailure(path, EISDIR);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        NoteFailure(path, "not a regular file");
        return -1;
    }
    last = static_cast<std::int64_t>(st.st_size) - 1;
    return 0;
}

int OpenResultFile() {
    C.ResultHandle =
        ::open(C.Files.ResultFile.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (C.ResultHandle < 0) {
        NoteFailure(C.Files.ResultFile, errno);
        return -1;
    }
    unsigned char zeros[kResultZeroRecords * kResultRecordBytes] = {};
    if (!PwriteFully(C.ResultHandle, zeros, sizeof zeros, 0)) {
        NoteFailure(C.Files.ResultFile, errno);
        return -1;
    }
    return 0;
}

void StartCompare(const CompareFiles &files, int lookAhead, bool ignoreSpaces, CompareYield yield) {
    CloseCompareFiles();
    C.Matches = C.Mods = C.Inserts = C.Deletes = 0;
    C.LookAhead = std::clamp(lookAhead, kMinLookAhead, kMaxLookAhead);
    C.IgnoreSpaces = ignoreSpaces;
    C.LastEqual = true;
    C.EndA = C.EndB = false;
    C.LastA = C.LastB = -1;
    C.i = C.j = C.d = 0;
    C.LastRecord = C.LastRecordA = C.LastRecordB = -1;
    C.Stopped = false;
    C.FewestChanges = false;
    C.Failed = false;
    C.FailedFile.clear();
    C.FailedReason.clear();
    C.Files = files;
    C.Table.assign(kTableRecords, CompareRecord());
    DropBlocks();
    C.TextA = C.TextB = TextCache();
    C.Yield = std::move(yield);
}

} // namespace

CompareFiles MakeCompareFiles(const std::string &file1, const std::string &file2,
                              const std::string &workDir, const std::string &instanceTag) {
    std::string dir = workDir;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return CompareFiles{file1, file2, dir + instanceTag + "tmpx.twr",
                        dir + instanceTag + "tmdx.pnt", dir + instanceTag + "tmhx.hsh"};
}

int RunCompare(const CompareFiles &files, int lookAhead, bool ignoreSpaces, CompareYield yield) {
    StartCompare(files, lookAhead, ignoreSpaces, std::move(yield));
    if (OpenCompared(files.File1, C.WindowA, C.LastA) != 0 ||
        OpenCompared(files.File2, C.WindowB, C.LastB) != 0 || OpenResultFile() != 0)
        return -1;
    RunPasses();
    FlushBlocks();
    C.Yield = nullptr;
    return C.Failed ? -1 : 0;
}

int RunFewestChanges(const CompareFiles &files, bool ignoreSpaces, CompareYield yield) {
    StartCompare(files, kDefaultLookAhead, ignoreSpaces, std::move(yield));
    C.FewestChanges = true;
    if (OpenCompared(files.File1, C.WindowA, C.LastA) != 0 ||
        OpenCompared(files.File2, C.WindowB, C.LastB) != 0 || OpenResultFile() != 0)
        return -1;
    RunFewest();
    FlushBlocks();
    C.Yield = nullptr;
    return C.Failed ? -1 : 0;
}

void CloseCompareFiles() {
    if (C.ResultHandle >= 0)
        FlushBlocks();
    CloseHandle(C.WindowA.Handle);
    CloseHandle(C.WindowB.Handle);
    CloseHandle(C.ResultHandle);
    C.WindowA.Loaded = C.WindowB.Loaded = false;
    DropBlocks();
}

void ResetCompareState() {
    CloseCompareFiles();
    CloseReport();
    C = CompareState();
}

bool CompareLines(RecordIndex a, RecordIndex b) {
    LineScan scan{StartA(a), StartB(b)};
    MatchLines(scan);
    C.LastEqual = scan.equal;
    SetStartA(a + 1, scan.nextA);
    SetStartB(b + 1, scan.nextB);
    return scan.equal;
}

void PutRecord(RecordIndex k, RecordField field, const CompareRecord &value) {
    switch (field) {
    case RecordField::Kind:
        SetKind(k, value.Kind);
        break;
    case RecordField::StartA:
        SetStartA(k, value.StartA);
        break;
    case RecordField::StartB:
        SetStartB(k, value.StartB);
        break;
    }
}

CompareRecord GetRecord(RecordIndex k) { return RecordSlot(k, false); }

bool FilesIdentical() { return C.Mods == 0 && C.Inserts == 0 && C.Deletes == 0; }

RecordIndex FindDifference(RecordIndex from, int step) {
    for (RecordIndex k = from + step; k >= 0 && k <= C.LastRecord; k += step)
        if (RecordSlot(k, false).Kind != kSame)
            return k;
    return -1;
}

} // namespace vantor

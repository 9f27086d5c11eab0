// Building a whole index in row order: from the rows of a file (a load) or from a snapshot of
// an earlier index (the undo history stepping back over a save). Rows of the loaded file that
// follow each other are not written anywhere: their segments are described by the file.
#include "platform/platform.h"
#include "store/file_io.h"
#include "store/journal.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantor::store_detail {

namespace {

// Pieces small enough for the kernel's copy into them to stay in the processor's caches: the
// copy into larger ones runs at a third of the speed (measured), and the scan after it too.
constexpr size_t kScanPiece = 64 * 1024;
// The first rows are shown as soon as a segment of them is found, and again soon after (the
// window appears meanwhile, so it is asked often at first), the count of rows found now and
// then after it (each showing repaints the window).
constexpr std::chrono::milliseconds kShowSoon{10};
constexpr int kShowSoonTimes = 12;
constexpr std::chrono::milliseconds kShowEvery{250};
constexpr size_t kFindPiece = 64 * 1024;

std::vector<char> &ScanBuffer() {
    static std::vector<char> piece(kScanPiece);
    return piece;
}

std::string Reason(int error) { return std::strerror(error); }

// Calls found(i) for every LF or NUL byte p[i], in order, until found returns false.
template <typename F> bool ForEachSeparator(const char *p, size_t n, F found) {
    size_t i = 0;
#if defined(__SSE2__)
    // 32 bytes at a time: most lines of an NC program are 20 to 60 bytes long.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    for (; i + 32 <= n; i += 32) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i + 16));
        __m128i ma = _mm_or_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(a, nul));
        __m128i mb = _mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, nul));
        auto mask = static_cast<std::uint32_t>(_mm_movemask_epi8(ma)) |
                    static_cast<std::uint32_t>(_mm_movemask_epi8(mb)) << 16;
        for (; mask != 0; mask &= mask - 1)
            if (!found(i + static_cast<size_t>(std::countr_zero(mask))))
                return false;
    }
#endif
    for (; i < n; ++i)
        if ((p[i] == '\n' || p[i] == '\0') && !found(i))
            return false;
    return true;
}

#if defined(__SSE2__)
// The LF and NUL bytes among the 32 at p, one bit each.
std::uint32_t SeparatorMask(const char *p) {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16));
    __m128i ma = _mm_or_si128(_mm_cmpeq_epi8(a, lf), _mm_cmpeq_epi8(a, nul));
    __m128i mb = _mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, nul));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(ma)) |
           static_cast<std::uint32_t>(_mm_movemask_epi8(mb)) << 16;
}
#endif

// std::popcount becomes a library call where the processor's instruction is not assumed.
int CountBits(std::uint32_t v) {
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return static_cast<int>((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// Finds the `want`-th separator (1-based) in p[0..n): its position, or n when there are fewer
// (then *want is left holding how many are still wanted). Counts in blocks of 32 bytes and
// looks at single bits only in the block where the one wanted lies.
size_t FindNthSeparator(const char *p, size_t n, std::int64_t *want) {
    size_t i = 0;
    std::int64_t left = *want;
#if defined(__SSE2__)
    for (; i + 32 <= n; i += 32) {
        std::uint32_t mask = SeparatorMask(p + i);
        int c = CountBits(mask);
        if (c < left) {
            left -= c;
            continue;
        }
        for (; left > 1; --left)
            mask &= mask - 1;
        *want = 0;
        return i + static_cast<size_t>(std::countr_zero(mask));
    }
#endif
    for (; i < n; ++i)
        if ((p[i] == '\n' || p[i] == '\0') && --left == 0) {
            *want = 0;
            return i;
        }
    *want = left;
    return n;
}

} // namespace

RowIndex FileRowEntries(std::uint64_t offset, std::uint64_t end, RowIndex count,
                        unsigned char *out) {
    return FileRowEntriesOf(Store.LoadedFd, offset, end, count, out);
}

RowIndex FileRowEntriesOf(int fd, std::uint64_t offset, std::uint64_t end, RowIndex count,
                          unsigned char *out) {
    std::memset(out, 0, static_cast<size_t>(count) * kEntrySize); // rows not found: blank
    if (count <= 0 || fd < 0)
        return 0;
    static std::vector<char> piece(kFindPiece);
    EncodeEntry(offset, 'O', out);
    RowIndex n = 1;
    for (std::uint64_t at = offset; n < count && at < end;) {
        size_t want = static_cast<size_t>(std::min<std::uint64_t>(piece.size(), end - at));
        ssize_t got = PReadFull(fd, piece.data(), want, at);
        if (got <= 0)
            break;
        ForEachSeparator(piece.data(), static_cast<size_t>(got), [&](size_t i) {
            EncodeEntry(at + i + 1, 'O', out + static_cast<size_t>(n) * kEntrySize);
            return ++n < count;
        });
        at += static_cast<std::uint64_t>(got);
    }
    return n;
}

IndexBuilder::IndexBuilder(bool showProgress)
    : entries_(static_cast<size_t>(kRowsPerLoadSegment) * kEntrySize), showProgress_(showProgress) {
}

RowIndex IndexBuilder::RowsInSegment() const {
    return static_cast<RowIndex>(rows_ - Store.Segments.back().FirstRow);
}

bool IndexBuilder::BeginSegment() {
    if (RowsInSegment() == 0)
        return true;
    if (showProgress_ && progress_)
        progress_->ReportRow(static_cast<std::int32_t>(rows_ - 1));
    Segment next;
    next.FirstRow = static_cast<RowIndex>(rows_);
    MutableStore.Segments.push_back(next);
    MutableStore.SegmentCount = static_cast<int>(Store.Segments.size());
    return true;
}

bool IndexBuilder::WriteSegment() {
    if (used_ == 0)
        return true;
    Segment &s = MutableStore.Segments.back();
    std::string path;
    int out = -1;
    bool spare = false;
    while (out < 0 && !Store.SpareSegmentNames.empty()) {
        path = JoinPath(Store.WorkDir, Store.SpareSegmentNames.back());
        MutableStore.SpareSegmentNames.pop_back();
        out = Io().Open(path, O_WRONLY | O_NOFOLLOW);
        spare = out >= 0;
    }
    if (out < 0)
        out = Io().MakeTempFile(Store.WorkDir, Store.InstanceTag, &path);
    if (out < 0 || !PWriteAll(out, entries_.data(), used_, 0) ||
        (spare && ::ftruncate(out, static_cast<off_t>(used_)) != 0)) {
        // No name yet: the file could not be made in the work directory.
        problem_ = (path.empty() ? "a work file in the work directory " + Store.WorkDir
                                 : "the work file " + path) +
                   " could not be written: " + Reason(errno);
        if (out >= 0)
            Io().Close(out);
        return false;
    }
    if (Io().Close(out) != 0) {
        problem_ = "the work file " + path + " could not be written: " + Reason(errno);
        return false;
    }
    s.Name = TitleOf(path);
    JournalFileWritten(s.Name);
    used_ = 0;
    return true;
}

bool IndexBuilder::NextSegment() {
    if (!WriteSegment() || !BeginSegment())
        return false;
    inFileRun_ = false;
    return true;
}

bool IndexBuilder::AddEntries(const unsigned char *entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        IndexEntry e = DecodeEntry(entries + i * kEntrySize);
        if (!Add(e.Offset, e.Type))
            return false;
    }
    return true;
}

// A long load lets waiting paint messages through now and then: the rows of the segments
// found so far are shown (they are all the store holds meanwhile), and the row count on the
// status line. Input waits until the load is done.
void IndexBuilder::ShowRowsSoFar() {
    auto now = std::chrono::steady_clock::now();
    if (!showProgress_)
        return;
    const bool first = timesShown_ == 0 && Store.Segments.size() >= 2;
    if (!first && now - shown_ < (timesShown_ < kShowSoonTimes ? kShowSoon : kShowEvery))
        return;
    if (Store.Segments.size() < 2)
        return; // not one segment found yet
    ++timesShown_;
    Segment found = Store.Segments.back(); // the one being found is left out
    MutableStore.Segments.pop_back();
    MutableStore.SegmentCount = static_cast<int>(Store.Segments.size());
    MutableStore.LastRow = found.FirstRow - 1;
    if (progress_)
        progress_->ReportRow(Store.LastRow);
    Plat().ProcessPendingMessages();
    MutableStore.Segments.push_back(found);
    MutableStore.SegmentCount = static_cast<int>(Store.Segments.size());
    MutableStore.LocatedSegment = Store.SegmentCount - 1;
    shown_ = std::chrono::steady_clock::now();
}

bool IndexBuilder::AddFileRows(int fd, std::uint64_t offset, std::int64_t count, bool toEnd) {
    if (count <= 0 && !toEnd)
        return true;
    if (!WriteSegment() || !BeginSegment())
        return false;
    inFileRun_ = true;
    Segment *s = &MutableStore.Segments.back();
    s->InFile = true;
    s->FileOffset = offset;
    ++rows_; // the run's first row, at offset
    // Rows of the run not yet begun. Each separator found begins one; the one after the
    // last row of a segment ends it (FileEnd), and the next row begins a new segment.
    std::int64_t left = toEnd ? INT64_MAX : count - 1;
    auto separatorsWanted = [&] {
        return std::min<std::int64_t>(left, kRowsPerLoadSegment - RowsInSegment()) + 1;
    };
    std::int64_t asked = separatorsWanted(), want = asked;
    std::vector<char> &piece = ScanBuffer();
    std::uint64_t at = offset;
    for (;;) {
        ssize_t n = PReadFull(fd, piece.data(), piece.size(), at);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const char *p = piece.data();
        size_t size = static_cast<size_t>(n);
        if (toEnd)
            utf8_.Feed(p, size);
        for (size_t i = 0; i < size;) {
            size_t found = FindNthSeparator(p + i, size - i, &want);
            if (want > 0)
                break; // the rest of what is wanted lies further on
            rows_ += asked - 1;
            left -= asked - 1;
            s->FileEnd = at + i + found + 1;
            i += found + 1;
            if (left == 0)
                return true;
            if (rows_ > kMaxRows) {
                problem_ =
                    "it has more lines than the editor can hold (" + std::to_string(kMaxRows) + ")";
                return false;
            }
            // The segment is full: the row after the separator begins the next one.
            Segment next;
            next.FirstRow = static_cast<RowIndex>(rows_);
            next.InFile = true;
            next.FileOffset = s->FileEnd;
            MutableStore.Segments.push_back(next);
            MutableStore.SegmentCount = static_cast<int>(Store.Segments.size());
            s = &MutableStore.Segments.back();
            ++rows_;
            --left;
            asked = want = separatorsWanted();
        }
        at += static_cast<std::uint64_t>(n);
        ShowRowsSoFar();
        s = &MutableStore.Segments.back();
    }
    // The end of the file: the separators found since the last segment began rows, and the
    // last row ends with the file.
    rows_ += asked - want;
    left -= asked - want;
    s->FileEnd = at;
    MutableStore.SegmentCount = static_cast<int>(Store.Segments.size());
    if (rows_ > kMaxRows) {
        problem_ = "it has more lines than the editor can hold (" + std::to_string(kMaxRows) + ")";
        return false;
    }
    if (!toEnd && left > 0) {
        errno = ENODATA; // the file ended before the rows did
        return false;
    }
    return true;
}

bool AddFileRows(IndexBuilder &index, int fd, std::uint64_t offset, std::int64_t count) {
    return index.AddFileRows(fd, offset, count);
}

bool IndexBuilder::Finish() {
    bool ok = WriteSegment();
    MutableStore.LastRow = static_cast<RowIndex>(rows_ - 1);
    MutableStore.LocatedSegment = 0;
    DeleteSpareSegments();
    return ok;
}

} // namespace vantor::store_detail

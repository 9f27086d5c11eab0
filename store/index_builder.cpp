// Building a whole index in row order: from the rows of a file (a load) or from a snapshot of
// an earlier index (the undo history stepping back over a save).
#include "platform/status_line.h"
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

constexpr size_t kScanPiece = 1 << 20;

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

} // namespace

IndexBuilder::IndexBuilder(bool showProgress)
    : entries_(static_cast<size_t>(kRowsPerLoadSegment) * kEntrySize), showProgress_(showProgress) {
}

bool IndexBuilder::WriteSegment() {
    Segment &s = Store.Segments[Store.CurrentSegment];
    std::string path;
    int out = -1;
    bool spare = false;
    while (out < 0 && !Store.SpareSegmentNames.empty()) {
        path = JoinPath(Store.WorkDir, Store.SpareSegmentNames.back());
        Store.SpareSegmentNames.pop_back();
        out = Io().Open(path, O_WRONLY | O_NOFOLLOW);
        spare = out >= 0;
    }
    if (out < 0)
        out = Io().MakeTempFile(Store.WorkDir, Store.InstanceTag, &path);
    if (out < 0 || !PWriteAll(out, entries_.data(), used_, 0) ||
        (spare && ::ftruncate(out, static_cast<off_t>(used_)) != 0)) {
        problem_ = "the work file " + (path.empty() ? Store.WorkDir : path) +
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
    if (!WriteSegment())
        return false;
    if (showProgress_)
        ShowProgressRow(static_cast<std::int32_t>(rows_ - 1));
    Segment next;
    next.FirstRow = static_cast<RowIndex>(rows_);
    Store.Segments.push_back(next);
    Store.SegmentCount = static_cast<int>(Store.Segments.size());
    Store.CurrentSegment = Store.SegmentCount - 1;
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

bool IndexBuilder::Finish() {
    bool ok = WriteSegment();
    Store.LastRow = static_cast<RowIndex>(rows_ - 1);
    Store.CurrentSegment = 0;
    DeleteSpareSegments();
    return ok;
}

bool ScanFileRows(IndexBuilder &index, int fd, std::string &problem) {
    std::vector<char> &piece = ScanBuffer();
    std::uint64_t base = 0;
    for (;;) {
        ssize_t n = Io().Read(fd, piece.data(), piece.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            problem = Reason(errno);
            return false;
        }
        if (n == 0)
            return true;
        if (!ForEachSeparator(piece.data(), static_cast<size_t>(n),
                              [&](size_t at) { return index.Add(base + at + 1, 'O'); })) {
            problem = index.Problem();
            return false;
        }
        base += static_cast<std::uint64_t>(n);
        if (index.Rows() > kMaxRows) {
            problem =
                "it has more lines than the editor can hold (" + std::to_string(kMaxRows) + ")";
            return false;
        }
    }
}

bool AddFileRows(IndexBuilder &index, int fd, std::uint64_t offset, std::int64_t count) {
    if (count <= 0)
        return true;
    if (!index.Add(offset, 'O'))
        return false;
    std::int64_t left = count - 1;
    std::vector<char> &piece = ScanBuffer();
    std::uint64_t at = offset;
    while (left > 0) {
        ssize_t n = PReadFull(fd, piece.data(), piece.size(), at);
        if (n <= 0) {
            errno = n < 0 ? errno : ENODATA; // the file ended before the rows did
            return false;
        }
        bool more = ForEachSeparator(piece.data(), static_cast<size_t>(n), [&](size_t i) {
            if (!index.Add(at + i + 1, 'O'))
                return false;
            return --left > 0;
        });
        if (!more && left > 0)
            return false;
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace vantor::store_detail

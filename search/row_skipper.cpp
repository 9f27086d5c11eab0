// Which rows a plain-text search need read: the rows of a segment unchanged since loading are
// searched as the loaded file's bytes, a block at a time, with two bytes of the text compared
// sixteen positions at once; only the rows where the whole text stands are read as rows.
#include "search/search_internal.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantor::search_detail {

bool RowsOneByOne = false;
size_t BlockBytes = size_t{1} << 20;
std::int64_t RowsPassedOver = 0;

namespace {

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// How often a byte stands in NC text: the probes go to the rarest bytes of the text.
int Commonness(unsigned char c) {
    if (c >= '0' && c <= '9')
        return 9;
    if (c == ' ' || c == '.')
        return 8;
    if (c == '-' || c == '\r')
        return 7;
    switch (c & 0xDF) {
    case 'X':
    case 'Y':
    case 'Z':
    case 'G':
    case 'N':
        return 6;
    case 'I':
    case 'J':
    case 'K':
    case 'F':
    case 'M':
    case 'S':
    case 'T':
    case 'R':
    case 'H':
    case 'D':
    case 'P':
        return 5;
    default:
        break;
    }
    if (IsLetter(c) || c == '(' || c == ')')
        return 4;
    return 1;
}

const char *FindSeparator(const char *p, const char *end) {
    const size_t n = static_cast<size_t>(end - p);
    const char *lf = static_cast<const char *>(std::memchr(p, '\n', n));
    const char *nul =
        static_cast<const char *>(std::memchr(p, 0, static_cast<size_t>((lf ? lf : end) - p)));
    return nul ? nul : lf;
}

// The row ends (LF and NUL) in [p, end).
RowIndex CountSeparators(const char *p, const char *end) {
    RowIndex count = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    while (end - p >= 16) {
        // Each lane counts down by one per row end (a match is -1), up to 255 of them, then
        // the lanes are summed.
        __m128i lanes = zero;
        for (int i = 0; i < 255 && end - p >= 16; ++i, p += 16) {
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            lanes =
                _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, zero)));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    for (; p < end; ++p)
        count += *p == '\n' || *p == 0;
    return count;
}

} // namespace

RowSkipper::RowSkipper(const std::string &text, bool matchCase, const Pattern &pattern)
    : active_(!text.empty() && pattern.Error().empty() && !RowsOneByOne), pattern_(pattern) {
    if (!active_)
        return;
    block_.resize(std::max<size_t>(BlockBytes, 16));
    if (pattern.Regular())
        return; // each row's text is given to the expression
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool folded = !matchCase && IsLetter(c);
        masks_.push_back(folded ? static_cast<char>(0xDF) : static_cast<char>(0xFF));
        values_.push_back(static_cast<char>(folded ? (c & 0xDF) : c));
    }
    // The two rarest positions of the text (the same one twice for a single byte).
    const int n = static_cast<int>(text.size());
    for (int i = 1; i < n; ++i)
        if (Commonness(static_cast<unsigned char>(text[i])) <
            Commonness(static_cast<unsigned char>(text[first_probe_])))
            first_probe_ = i;
    second_probe_ = first_probe_;
    for (int i = 0; i < n; ++i)
        if (i != first_probe_ && (second_probe_ == first_probe_ ||
                                  Commonness(static_cast<unsigned char>(text[i])) <
                                      Commonness(static_cast<unsigned char>(text[second_probe_]))))
            second_probe_ = i;
}

bool RowSkipper::Holds(const char *p) const {
    const size_t n = values_.size();
    for (size_t j = 0; j < n; ++j)
        if ((p[j] & masks_[j]) != values_[j])
            return false;
    return true;
}

const char *RowSkipper::FindText(const char *p, const char *end) const {
    const auto n = static_cast<std::ptrdiff_t>(values_.size());
    if (end - p < n)
        return nullptr;
    const char *last = end - n; // the last place the text can start
#if defined(__SSE2__)
    const __m128i m1 = _mm_set1_epi8(masks_[first_probe_]);
    const __m128i v1 = _mm_set1_epi8(values_[first_probe_]);
    const __m128i m2 = _mm_set1_epi8(masks_[second_probe_]);
    const __m128i v2 = _mm_set1_epi8(values_[second_probe_]);
    // Sixteen starts at a time, while all of them are starts the text fits after.
    for (; last - p >= 15; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + first_probe_));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + second_probe_));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(a, m1), v1),
                                           _mm_cmpeq_epi8(_mm_and_si128(b, m2), v2));
        for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(both)); bits;
             bits &= bits - 1) {
            const char *q = p + __builtin_ctz(bits);
            if (Holds(q))
                return q;
        }
    }
#endif
    for (; p <= last; ++p)
        if (Holds(p))
            return p;
    return nullptr;
}

RowIndex RowSkipper::ScanRows(const char *p, const char *end, RowIndex row) {
    Hit hit;
    while (p < end) {
        const char *sep = FindSeparator(p, end);
        // The row's text as ReadRowText shows it: no CR before its LF, at most
        // kMaxReadLength characters.
        auto length = (sep ? sep : end) - p;
        if (sep && *sep == '\n' && length > 0 && p[length - 1] == '\r')
            --length;
        length = std::min<std::ptrdiff_t>(length, kMaxReadLength);
        if (pattern_.Next(p, static_cast<int>(length), 0, hit) && Take(row))
            return row;
        if (!sep)
            break;
        ++row;
        p = sep + 1;
    }
    return row;
}

RowIndex RowSkipper::ScanBlock(const char *p, const char *end, RowIndex row, bool more) {
    if (pattern_.Regular())
        return ScanRows(p, end, row);
    const char *counted = p;
    while (const char *q = FindText(p, end)) {
        row += CountSeparators(counted, q);
        if (Take(row))
            return row;
        const char *sep = FindSeparator(q, end);
        if (!sep)
            return row; // the stretch ends inside this row
        ++row;
        counted = p = sep + 1;
    }
    // The rows after the last candidate are counted only when another block follows.
    return more ? row + CountSeparators(counted, end) : row;
}

bool RowSkipper::Take(RowIndex row) {
    candidates_.push_back(row);
    dense_ = candidates_.size() > static_cast<size_t>(last_ - first_ + 1) / 4 + 16;
    return dense_;
}

void RowSkipper::Load(RowIndex row) {
    const LoadedStretch at = ReadLoadedStretch(row);
    first_ = at.FirstRow;
    last_ = at.LastRow;
    unchanged_ = at.Unchanged;
    candidates_.clear();
    dense_ = false;
    if (!unchanged_)
        return;
    if (rest_ > 0) {
        // Hits stood close together in a stretch before: reading every row costs less than
        // the blocks would, for a while.
        --rest_;
        unchanged_ = false;
        return;
    }
    const std::uint64_t size = at.FileEnd - at.FileOffset;
    RowIndex r = first_;
    bool inRow = false; // the block begins inside row r, which is taken already
    for (std::uint64_t from = 0; from < size;) {
        const LoadedStretch got = ReadLoadedStretch(row, from, block_.data(), block_.size());
        if (got.Read <= 0) {
            unchanged_ = false; // every row is read as a row, which tells what failed
            return;
        }
        const char *b = block_.data();
        const char *e = b + got.Read;
        if (from + static_cast<std::uint64_t>(got.Read) < size) {
            // The block ends after the last row end in it, so that no row is cut.
            const auto n = static_cast<size_t>(got.Read);
            const char *cut = static_cast<const char *>(memrchr(b, '\n', n));
            if (!cut)
                cut = static_cast<const char *>(memrchr(b, 0, n));
            if (!cut) {
                // A row longer than a block: only its start is shown, so it is read as a row.
                if (!inRow)
                    candidates_.push_back(r), inRow = true;
                from += n;
                continue;
            }
            e = cut + 1;
        }
        const char *p = b;
        if (inRow) {
            const char *sep = FindSeparator(b, e);
            if (!sep)
                break; // the stretch ends inside the long row
            p = sep + 1;
            ++r, inRow = false;
        }
        const bool more = from + static_cast<std::uint64_t>(e - b) < size;
        r = ScanBlock(p, e, r, more);
        if (dense_) {
            unchanged_ = false;
            rest_ = backoff_;
            backoff_ = std::min(2 * backoff_, 64);
            return;
        }
        from += static_cast<std::uint64_t>(e - b);
    }
    backoff_ = 1;
    // Rows counted past the segment's mean the stretch is not what the rows are: read them all.
    if (!candidates_.empty() && candidates_.back() > last_)
        unchanged_ = false;
}

RowIndex RowSkipper::Next(RowIndex row, int direction, RowIndex stop) {
    RowIndex r = row;
    for (;;) {
        r = direction ? (r >= Store.LastRow ? 0 : r + 1) : (r <= 0 ? Store.LastRow : r - 1);
        if (!active_ || r == stop || r == Store.PendingRow)
            return r;
        if (r < first_ || r > last_)
            Load(r);
        if (!unchanged_)
            return r;
        const RowIndex pending = Store.PendingRow;
        if (direction) {
            auto it = std::lower_bound(candidates_.begin(), candidates_.end(), r);
            RowIndex next = it == candidates_.end() ? last_ + 1 : *it;
            if (stop >= r && stop < next)
                next = stop;
            if (pending >= 0 && pending >= r && pending < next)
                next = pending;
            RowsPassedOver += std::min(next, last_ + 1) - r;
            if (next <= last_)
                return next;
            r = last_;
        } else {
            auto it = std::upper_bound(candidates_.begin(), candidates_.end(), r);
            RowIndex next = it == candidates_.begin() ? first_ - 1 : *(it - 1);
            if (stop <= r && stop > next)
                next = stop;
            if (pending >= 0 && pending <= r && pending > next)
                next = pending;
            RowsPassedOver += r - std::max(next, first_ - 1);
            if (next >= first_)
                return next;
            r = first_;
        }
    }
}

} // namespace vantor::search_detail

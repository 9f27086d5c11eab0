// The texts of the changed rows of a stretch of the index, read from the change file in the
// order they lie there: rows changed in no particular order (edits all over a file) would
// each cost a read of their own, in a file of millions of records.
#include "store/store_internal.h"

#include <algorithm>

namespace vantor::store_detail {

namespace {

constexpr size_t kMostBytes = 4 << 20; // of all the texts gathered at once
constexpr size_t kLongestText = 4096;  // longer ones are read where they are met

} // namespace

void ChangedTexts::Gather(const unsigned char *entries, RowIndex count, ByteWindow &change) {
    at_.assign(static_cast<size_t>(count), 0);
    length_.assign(static_cast<size_t>(count), 0);
    arena_.clear();
    std::vector<std::pair<std::uint64_t, RowIndex>> changed;
    size_t backwards = 0;
    for (RowIndex i = 0; i < count; ++i) {
        const unsigned char *p = entries + static_cast<size_t>(i) * kEntrySize;
        if (p[4] != 'C')
            continue;
        std::uint64_t offset = DecodeEntry(p).Offset;
        if (!changed.empty() && offset < changed.back().first)
            ++backwards;
        changed.emplace_back(offset, i);
    }
    // Rows written in order lie in order in the change file: read as they come, they cost
    // nothing more.
    if (backwards <= changed.size() / 16)
        return;
    std::sort(changed.begin(), changed.end());
    for (const auto &[offset, i] : changed) {
        std::uint64_t end = change.FindSeparator(offset, false);
        if (change.failed())
            return;
        size_t length = static_cast<size_t>(end - offset);
        if (length > kLongestText)
            continue;
        if (arena_.size() + length > kMostBytes)
            return;
        size_t at = arena_.size();
        change.ForEachPiece(
            offset, end, [&](const char *p, size_t n) { arena_.insert(arena_.end(), p, p + n); });
        at_[static_cast<size_t>(i)] = static_cast<std::uint32_t>(at + 1);
        length_[static_cast<size_t>(i)] = static_cast<std::uint32_t>(length);
    }
}

bool ChangedTexts::Find(RowIndex i, const char **text, size_t *length) const {
    if (i < 0 || static_cast<size_t>(i) >= at_.size() || at_[static_cast<size_t>(i)] == 0)
        return false;
    *text = arena_.data() + (at_[static_cast<size_t>(i)] - 1);
    *length = length_[static_cast<size_t>(i)];
    return true;
}

} // namespace vantor::store_detail

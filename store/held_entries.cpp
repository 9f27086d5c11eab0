// Entries written out of order: one 8-byte write each at random places of the segment files
// costs more than all the rest of a WriteRowText, so they are held in memory, by row, until many
// are gathered, and then each segment's are written at once.
#include "store/held_entries_internal.h"

#include "store/store_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vantor::store_detail {

namespace {

constexpr int kTableBits = 18;
constexpr size_t kTableSlots = size_t{1} << kTableBits;
constexpr size_t kMostHeld = kTableSlots / 2; // open addressing stays fast below half full
// A segment with fewer held entries than this gets a write for each; with more, the stretch
// from the first to the last is read, changed and written back in one piece.
constexpr size_t kStretchFrom = 3;

size_t Home(RowIndex row) {
    return (static_cast<std::uint32_t>(row) * 2654435761u) >> (32 - kTableBits);
}

struct HeldItem {
    RowIndex Row;
    std::int32_t Segment;
    unsigned char Entry[kEntrySize];
};

bool WriteSegmentItems(int k, const HeldItem *items, size_t n,
                       std::vector<unsigned char> &stretch) {
    RowIndex first = Store.Segments[static_cast<size_t>(k)].FirstRow;
    if (n < kStretchFrom) {
        for (size_t i = 0; i < n; ++i)
            if (!WriteSegmentEntriesInPlace(k, items[i].Row - first, 1, items[i].Entry))
                return false;
        return true;
    }
    RowIndex low = items[0].Row, high = items[0].Row;
    for (size_t i = 1; i < n; ++i)
        low = std::min(low, items[i].Row), high = std::max(high, items[i].Row);
    stretch.resize(static_cast<size_t>(high - low + 1) * kEntrySize);
    // Through the window, whose changed entries the file may not hold yet.
    if (!ReadEntries(low, high - low + 1, stretch.data()))
        return false;
    for (size_t i = 0; i < n; ++i)
        std::memcpy(&stretch[static_cast<size_t>(items[i].Row - low) * kEntrySize], items[i].Entry,
                    kEntrySize);
    return WriteSegmentEntriesInPlace(k, low - first, high - low + 1, stretch.data());
}

} // namespace

// The place of row, or the free place where it would go.
size_t HeldEntries::Find(RowIndex row) const {
    size_t i = Home(row);
    while (rows_[i] != -1 && rows_[i] != row)
        i = (i + 1) & (kTableSlots - 1);
    return i;
}

// Frees place i, moving up the entries after it that would no longer be found.
void HeldEntries::Erase(size_t i) {
    --perSegment_[static_cast<size_t>(segments_[i])];
    --count_;
    size_t j = i;
    for (;;) {
        rows_[i] = -1;
        for (;;) {
            j = (j + 1) & (kTableSlots - 1);
            if (rows_[j] == -1)
                return;
            size_t home = Home(rows_[j]);
            // The entry at j stays when its home lies cyclically in (i, j].
            bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays)
                break;
        }
        rows_[i] = rows_[j];
        segments_[i] = segments_[j];
        std::memcpy(&entries_[i * kEntrySize], &entries_[j * kEntrySize], kEntrySize);
        i = j;
    }
}

unsigned char *HeldEntries::Entry(int segment, RowIndex row) {
    if (NoneOf(segment))
        return nullptr;
    size_t i = Find(row);
    return rows_[i] == row ? &entries_[i * kEntrySize] : nullptr;
}

bool HeldEntries::Hold(int segment, RowIndex row, const unsigned char *entry) {
    if (rows_.empty()) {
        rows_.assign(kTableSlots, -1);
        segments_.assign(kTableSlots, 0);
        entries_.assign(kTableSlots * kEntrySize, 0);
    }
    if (perSegment_.size() < static_cast<size_t>(Store.SegmentCount))
        perSegment_.resize(static_cast<size_t>(Store.SegmentCount), 0);
    size_t i = Find(row);
    if (rows_[i] != row) {
        if (count_ >= kMostHeld)
            return false;
        rows_[i] = row;
        segments_[i] = segment;
        ++count_;
        ++perSegment_[static_cast<size_t>(segment)];
    }
    std::memcpy(&entries_[i * kEntrySize], entry, kEntrySize);
    return true;
}

void HeldEntries::Take(int k, RowIndex first, RowIndex count, unsigned char *window, RowIndex *low,
                       RowIndex *high) {
    *low = 0, *high = -1;
    if (NoneOf(k))
        return;
    for (RowIndex r = first; r < first + count && perSegment_[static_cast<size_t>(k)] > 0; ++r) {
        size_t i = Find(r);
        if (rows_[i] != r)
            continue;
        std::memcpy(window + static_cast<size_t>(r - first) * kEntrySize, &entries_[i * kEntrySize],
                    kEntrySize);
        if (*low > *high)
            *low = *high = r;
        *high = r;
        Erase(i);
    }
}

void HeldEntries::Copy(int k, RowIndex first, RowIndex count, unsigned char *out) {
    if (NoneOf(k))
        return;
    for (RowIndex r = first; r < first + count; ++r) {
        size_t i = Find(r);
        if (rows_[i] == r)
            std::memcpy(out + static_cast<size_t>(r - first) * kEntrySize,
                        &entries_[i * kEntrySize], kEntrySize);
    }
}

bool HeldEntries::Flush() {
    if (count_ == 0)
        return true;
    // An entry on disk never points past the records on disk.
    if (!FlushChangeFile())
        return false;
    // Gathered by segment (a counting sort), then written segment by segment.
    std::vector<size_t> start(perSegment_.size() + 1, 0);
    for (size_t k = 0; k < perSegment_.size(); ++k)
        start[k + 1] = start[k] + static_cast<size_t>(perSegment_[k]);
    std::vector<HeldItem> items(count_);
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t i = 0; i < kTableSlots; ++i) {
        if (rows_[i] == -1)
            continue;
        HeldItem &item = items[next[static_cast<size_t>(segments_[i])]++];
        item.Row = rows_[i];
        item.Segment = segments_[i];
        std::memcpy(item.Entry, &entries_[i * kEntrySize], kEntrySize);
    }
    Drop();
    for (size_t k = 0; k + 1 < start.size(); ++k) {
        size_t n = start[k + 1] - start[k];
        if (n == 0 || WriteSegmentItems(static_cast<int>(k), &items[start[k]], n, stretch_))
            continue;
        // What was not written stays held.
        int error = errno;
        for (size_t i = start[k]; i < items.size(); ++i)
            Hold(items[i].Segment, items[i].Row, items[i].Entry);
        errno = error;
        return false;
    }
    return true;
}

void HeldEntries::Drop() {
    if (count_ > 0)
        std::fill(rows_.begin(), rows_.end(), -1);
    count_ = 0;
    std::fill(perSegment_.begin(), perSegment_.end(), 0);
}

} // namespace vantor::store_detail

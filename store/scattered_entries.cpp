// Entries written out of order: one 8-byte write each at random places of the segment files
// costs more than all the rest of a WriteRowText, so they are held in memory, by row, until many
// are gathered, and then each segment's are written at once.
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

// Open addressing with linear probing; Rows[i] = -1: the place is free.
struct HeldTable {
    std::vector<RowIndex> Rows;
    std::vector<std::int32_t> Segments;
    std::vector<unsigned char> Entries;
    size_t Count = 0;
    std::vector<std::int32_t> PerSegment; // held entries of each segment
};
HeldTable held;

size_t Home(RowIndex row) {
    return (static_cast<std::uint32_t>(row) * 2654435761u) >> (32 - kTableBits);
}

// The place of row, or the free place where it would go.
size_t Find(RowIndex row) {
    size_t i = Home(row);
    while (held.Rows[i] != -1 && held.Rows[i] != row)
        i = (i + 1) & (kTableSlots - 1);
    return i;
}

// Frees place i, moving up the entries after it that would no longer be found.
void Erase(size_t i) {
    --held.PerSegment[static_cast<size_t>(held.Segments[i])];
    --held.Count;
    size_t j = i;
    for (;;) {
        held.Rows[i] = -1;
        for (;;) {
            j = (j + 1) & (kTableSlots - 1);
            if (held.Rows[j] == -1)
                return;
            size_t home = Home(held.Rows[j]);
            // The entry at j stays when its home lies cyclically in (i, j].
            bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (!stays)
                break;
        }
        held.Rows[i] = held.Rows[j];
        held.Segments[i] = held.Segments[j];
        std::memcpy(&held.Entries[i * kEntrySize], &held.Entries[j * kEntrySize], kEntrySize);
        i = j;
    }
}

struct HeldItem {
    RowIndex Row;
    std::int32_t Segment;
    unsigned char Entry[kEntrySize];
};

bool WriteSegmentItems(int k, const HeldItem *items, size_t n) {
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
    static std::vector<unsigned char> stretch;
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

bool HoldsEntries() { return held.Count > 0; }

unsigned char *HeldEntry(int segment, RowIndex row) {
    if (held.Count == 0 || static_cast<size_t>(segment) >= held.PerSegment.size() ||
        held.PerSegment[static_cast<size_t>(segment)] == 0)
        return nullptr;
    size_t i = Find(row);
    return held.Rows[i] == row ? &held.Entries[i * kEntrySize] : nullptr;
}

bool HoldEntry(int segment, RowIndex row, const unsigned char *entry) {
    if (held.Rows.empty()) {
        held.Rows.assign(kTableSlots, -1);
        held.Segments.assign(kTableSlots, 0);
        held.Entries.assign(kTableSlots * kEntrySize, 0);
    }
    if (held.PerSegment.size() < static_cast<size_t>(Store.SegmentCount))
        held.PerSegment.resize(static_cast<size_t>(Store.SegmentCount), 0);
    size_t i = Find(row);
    if (held.Rows[i] != row) {
        if (held.Count >= kMostHeld)
            return false;
        held.Rows[i] = row;
        held.Segments[i] = segment;
        ++held.Count;
        ++held.PerSegment[static_cast<size_t>(segment)];
    }
    std::memcpy(&held.Entries[i * kEntrySize], entry, kEntrySize);
    return true;
}

void TakeHeldEntries(int k, RowIndex first, RowIndex count, unsigned char *window, RowIndex *low,
                     RowIndex *high) {
    *low = 0, *high = -1;
    if (held.Count == 0 || static_cast<size_t>(k) >= held.PerSegment.size() ||
        held.PerSegment[static_cast<size_t>(k)] == 0)
        return;
    for (RowIndex r = first; r < first + count && held.PerSegment[static_cast<size_t>(k)] > 0;
         ++r) {
        size_t i = Find(r);
        if (held.Rows[i] != r)
            continue;
        std::memcpy(window + static_cast<size_t>(r - first) * kEntrySize,
                    &held.Entries[i * kEntrySize], kEntrySize);
        if (*low > *high)
            *low = *high = r;
        *high = r;
        Erase(i);
    }
}

void CopyHeldEntries(int k, RowIndex first, RowIndex count, unsigned char *out) {
    if (held.Count == 0 || static_cast<size_t>(k) >= held.PerSegment.size() ||
        held.PerSegment[static_cast<size_t>(k)] == 0)
        return;
    for (RowIndex r = first; r < first + count; ++r) {
        size_t i = Find(r);
        if (held.Rows[i] == r)
            std::memcpy(out + static_cast<size_t>(r - first) * kEntrySize,
                        &held.Entries[i * kEntrySize], kEntrySize);
    }
}

bool FlushHeldEntries() {
    if (held.Count == 0)
        return true;
    // An entry on disk never points past the records on disk.
    if (!FlushChangeFile())
        return false;
    // Gathered by segment (a counting sort), then written segment by segment.
    std::vector<size_t> start(held.PerSegment.size() + 1, 0);
    for (size_t k = 0; k < held.PerSegment.size(); ++k)
        start[k + 1] = start[k] + static_cast<size_t>(held.PerSegment[k]);
    std::vector<HeldItem> items(held.Count);
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t i = 0; i < kTableSlots; ++i) {
        if (held.Rows[i] == -1)
            continue;
        HeldItem &item = items[next[static_cast<size_t>(held.Segments[i])]++];
        item.Row = held.Rows[i];
        item.Segment = held.Segments[i];
        std::memcpy(item.Entry, &held.Entries[i * kEntrySize], kEntrySize);
    }
    DropHeldEntries();
    for (size_t k = 0; k + 1 < start.size(); ++k) {
        size_t n = start[k + 1] - start[k];
        if (n == 0 || WriteSegmentItems(static_cast<int>(k), &items[start[k]], n))
            continue;
        // What was not written stays held.
        int error = errno;
        for (size_t i = start[k]; i < items.size(); ++i)
            HoldEntry(items[i].Segment, items[i].Row, items[i].Entry);
        errno = error;
        return false;
    }
    return true;
}

void DropHeldEntries() {
    if (held.Count > 0)
        std::fill(held.Rows.begin(), held.Rows.end(), -1);
    held.Count = 0;
    std::fill(held.PerSegment.begin(), held.PerSegment.end(), 0);
}

} // namespace vantor::store_detail

// Where the entries of the segments lie: a slot of the one index file for a segment that
// changed, or the loaded file itself for one that did not (format: store/FORMATS.md).
#include "store/file_io.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantor::store_detail {

namespace {

constexpr std::uint64_t kSlotBytes = std::uint64_t{kMaxSegmentRows} * kEntrySize;

// Slots handed out so far (the file holds this many, some of them free again).
struct SlotTable {
    std::int32_t Count = 0;
    std::vector<std::int32_t> Free;
};
SlotTable slots;

bool OpenIndexFile() {
    if (Store.IndexFd >= 0)
        return true;
    Store.IndexFd = OpenNewWorkFile(IndexFilePath(), O_RDWR); // never through a link
    slots = SlotTable{};
    return Store.IndexFd >= 0;
}

std::uint64_t SlotOffset(std::int32_t slot) { return static_cast<std::uint64_t>(slot) * kSlotBytes; }

std::int32_t TakeSlot() {
    if (!slots.Free.empty()) {
        std::int32_t slot = slots.Free.back();
        slots.Free.pop_back();
        return slot;
    }
    return slots.Count++;
}

void GiveBackSlot(std::int32_t slot) {
    if (slot >= 0)
        slots.Free.push_back(slot);
}

// The entries of the last few segments found in the loaded file, so that a view that shows
// rows of two segments, or jumps between the ends of the file, finds each only once. A
// stretch of the loaded file is known by where it begins and how many rows it holds.
struct FoundSegment {
    std::uint64_t FileOffset = 0;
    RowIndex Rows = 0;
    std::vector<unsigned char> Entries;
    unsigned Used = 0; // when it was last used
};
constexpr int kFoundSegments = 4;
struct FoundSegments {
    FoundSegment Items[kFoundSegments];
    unsigned Clock = 0;
};
FoundSegments found;

const unsigned char* FindSegmentRows(const Segment& s, RowIndex rows) {
    FoundSegment* oldest = &found.Items[0];
    for (FoundSegment& f : found.Items) {
        if (f.Rows == rows && f.FileOffset == s.FileOffset && rows > 0) {
            f.Used = ++found.Clock;
            return f.Entries.data();
        }
        if (f.Used < oldest->Used)
            oldest = &f;
    }
    oldest->Entries.resize(static_cast<size_t>(rows) * kEntrySize);
    FileRowEntries(s.FileOffset, s.FileEnd, rows, oldest->Entries.data());
    oldest->FileOffset = s.FileOffset;
    oldest->Rows = rows;
    oldest->Used = ++found.Clock;
    return oldest->Entries.data();
}

} // namespace

void ForgetFoundSegments() {
    for (FoundSegment& f : found.Items) {
        f.Rows = 0;
        f.Entries = std::vector<unsigned char>();
    }
}

std::string IndexFilePath() { return JoinPath(Store.WorkDir, Store.InstanceTag + "rows.inx"); }

bool ReadSegmentEntries(int k, RowIndex from, RowIndex count, unsigned char* out) {
    const Segment& s = Store.Segments[k];
    size_t bytes = static_cast<size_t>(count) * kEntrySize;
    if (count <= 0)
        return true;
    if (s.Slot < 0) {
        const unsigned char* all = FindSegmentRows(s, SegmentRows(k));
        std::memcpy(out, all + static_cast<size_t>(from) * kEntrySize, bytes);
        return true;
    }
    ssize_t got = Store.IndexFd < 0 ? -1
                                    : PReadFull(Store.IndexFd, out, bytes,
                                                SlotOffset(s.Slot) + static_cast<std::uint64_t>(from) * kEntrySize);
    size_t have = got < 0 ? 0 : static_cast<size_t>(got);
    std::memset(out + have, 0, bytes - have); // what was never written reads as blank rows
    return got >= 0;
}

bool StoreSegmentEntries(int k, const unsigned char* data, RowIndex count) {
    if (!OpenIndexFile())
        return false;
    std::int32_t slot = TakeSlot();
    if (!PWriteAll(Store.IndexFd, data, static_cast<size_t>(count) * kEntrySize, SlotOffset(slot))) {
        int error = errno;
        GiveBackSlot(slot);
        errno = error;
        return false;
    }
    Segment& s = Store.Segments[k];
    GiveBackSlot(s.Slot);
    s.Slot = slot;
    return true;
}

bool PatchSegmentEntries(int k, RowIndex from, RowIndex count, const unsigned char* in) {
    Segment& s = Store.Segments[k];
    if (s.Slot < 0) {
        // The segment changes for the first time: its entries go into a slot of their own.
        RowIndex rows = SegmentRows(k);
        std::vector<unsigned char> all(static_cast<size_t>(rows) * kEntrySize);
        ReadSegmentEntries(k, 0, rows, all.data());
        std::memcpy(all.data() + static_cast<size_t>(from) * kEntrySize, in,
                    static_cast<size_t>(count) * kEntrySize);
        return StoreSegmentEntries(k, all.data(), rows);
    }
    return PWriteAll(Store.IndexFd, in, static_cast<size_t>(count) * kEntrySize,
                     SlotOffset(s.Slot) + static_cast<std::uint64_t>(from) * kEntrySize);
}

void FreeSegmentSlot(Segment& s) {
    GiveBackSlot(s.Slot);
    s.Slot = -1;
}

void ResetIndexFile() {
    slots = SlotTable{};
    ForgetFoundSegments(); // the next index may be of another file
    if (Store.IndexFd >= 0 && ::ftruncate(Store.IndexFd, 0) != 0) {
        // A file that cannot be emptied is written over from its start.
    }
}

void CloseIndexFile() {
    if (Store.IndexFd < 0)
        return;
    Io().Close(Store.IndexFd);
    Store.IndexFd = -1;
    Io().Unlink(IndexFilePath());
    slots = SlotTable{};
}

} // namespace vantor::store_detail

// Any journal body reads without reading past it, and what it says is what it says again
// once written back. The bytes are framed (magic, length, CRC-32) so that the reader's body
// is what gets explored.
#include "tests/fuzz/fuzz_targets.h"

#include "base/crc32.h"
#include "base/endian.h"
#include "store/journal.h"

namespace vantor::fuzz {

namespace {

bool SameRecord(const JournalRecord &a, const JournalRecord &b) {
    return EncodeJournal(a) == EncodeJournal(b);
}

} // namespace

int FuzzJournal(const std::uint8_t *data, std::size_t size) {
    // A valid frame around the bytes: magic, length and CRC-32 of what follows.
    std::vector<unsigned char> framed = EncodeJournal(JournalRecord{});
    framed.resize(12);
    framed.insert(framed.end(), data, data + size);
    PutLe32(framed.data() + 4, static_cast<std::uint32_t>(framed.size()));
    PutLe32(framed.data() + 8, Crc32(framed.data() + 12, framed.size() - 12));
    JournalRecord first;
    if (!DecodeJournal(framed.data(), framed.size(), &first))
        return 0;
    std::vector<unsigned char> again = EncodeJournal(first);
    JournalRecord second;
    if (!DecodeJournal(again.data(), again.size(), &second))
        return 1;
    return SameRecord(first, second) ? 0 : 1;
}

} // namespace vantor::fuzz

// The CRC-32 that frames the journal's records (the reflected polynomial 0xEDB88320, the
// check value of "123456789" is 0xCBF43926).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor {

// The CRC-32 of size bytes at data. To go on over more bytes, pass the CRC so far as crc:
// Crc32(b, m, Crc32(a, n)) is the CRC-32 of a's n bytes followed by b's m.
std::uint32_t Crc32(const void *data, std::size_t size, std::uint32_t crc = 0);

} // namespace vantor

// Little-endian integers in byte buffers, the order every file of the editor stores them in
// (the index entries, the undo history, the journal, macro files, the settings' colours and
// the compare's result records).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace vantor {

// The low n bytes of v at p, low byte first; a byte past the eighth is zero.
inline void PutLe(unsigned char *p, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i)
        p[i] = i < 8 ? static_cast<unsigned char>(v >> (8 * i)) : 0;
}

// The n bytes at p (n at most 8), low byte first.
inline std::uint64_t GetLe(const unsigned char *p, int n) {
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

namespace endian_detail {

// On a little-endian machine the bytes are the integer's own: one copy (the index entries
// are decoded millions of times in a load and a save).
template <class T> inline void Put(unsigned char *p, T v) {
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(p, &v, sizeof v);
    else
        PutLe(p, v, sizeof v);
}

template <class T> inline T Get(const unsigned char *p) {
    if constexpr (std::endian::native == std::endian::little) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    } else {
        return static_cast<T>(GetLe(p, sizeof(T)));
    }
}

} // namespace endian_detail

inline void PutLe16(unsigned char *p, std::uint16_t v) { endian_detail::Put(p, v); }
inline void PutLe32(unsigned char *p, std::uint32_t v) { endian_detail::Put(p, v); }
inline void PutLe64(unsigned char *p, std::uint64_t v) { endian_detail::Put(p, v); }

inline std::uint16_t GetLe16(const unsigned char *p) {
    return endian_detail::Get<std::uint16_t>(p);
}
inline std::uint32_t GetLe32(const unsigned char *p) {
    return endian_detail::Get<std::uint32_t>(p);
}
inline std::uint64_t GetLe64(const unsigned char *p) {
    return endian_detail::Get<std::uint64_t>(p);
}

} // namespace vantor

// Reproducible NC programs of any length, for benchmarks: about 40 bytes a line, every
// crlfEvery-th line ended by CR LF (0: none), the same bytes for the same seed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vantor::bench {

inline std::uint64_t NextRandom(std::uint64_t &state) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return state >> 33;
}

// Appends one block (without its line end) to `line`.
inline void MakeNcBlock(std::uint64_t number, std::uint64_t &state, std::string &line) {
    static const char *const codes[] = {"G00", "G01", "G01", "G01", "G02", "G03"};
    char text[96];
    auto value = [&](int range) {
        long v = static_cast<long>(NextRandom(state) % (2u * range * 1000u)) - range * 1000L;
        return static_cast<double>(v) / 1000.0;
    };
    int n = std::snprintf(text, sizeof text, "N%06llu %s X%.3f Y%.3f Z%.3f F%u",
                          static_cast<unsigned long long>(number % 1000000),
                          codes[NextRandom(state) % 6], value(200), value(200), value(50),
                          static_cast<unsigned>(100 + NextRandom(state) % 900));
    line.append(text, static_cast<size_t>(n));
}

// Writes `lines` lines to path; returns the number of bytes written, or -1.
inline long long GenerateNcFile(const std::string &path, std::uint64_t lines,
                                std::uint64_t seed = 1, unsigned crlfEvery = 10) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return -1;
    std::uint64_t state = seed;
    std::string buffer;
    buffer.reserve(1 << 20);
    long long total = 0;
    for (std::uint64_t i = 0; i < lines; ++i) {
        MakeNcBlock((i + 1) * 10, state, buffer);
        if (crlfEvery && (i % crlfEvery) == crlfEvery - 1)
            buffer += '\r';
        buffer += '\n';
        if (buffer.size() >= (1 << 20) - 128) {
            total += static_cast<long long>(std::fwrite(buffer.data(), 1, buffer.size(), f));
            buffer.clear();
        }
    }
    total += static_cast<long long>(std::fwrite(buffer.data(), 1, buffer.size(), f));
    return std::fclose(f) == 0 ? total : -1;
}

} // namespace vantor::bench

// The arithmetic of one value word, a million times: read the number, shift it by 1.5,
// write it into a buffer, with no precision chosen and at 3 decimals (the single-precision
// reading and writing it replaced took 45.5 ns a word on the machine these were written on).
// The words are made before the clock starts; the loop allocates nothing.
//
//   bench_decimal [--benchmark_filter=...]
#include "ncreader/decimal.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace vantor;

namespace {

constexpr int kWords = 1000000;

// Values as a milling program spells them: 4 and 3 decimals, some whole, some with `.`.
const std::vector<std::string> &Words() {
    static const std::vector<std::string> words = [] {
        std::vector<std::string> out;
        out.reserve(kWords);
        char text[64];
        for (int i = 0; i < kWords; ++i) {
            const long units = (i % 2000) * 1250L - 1000000L + i % 7;
            const char *sign = units < 0 ? "-" : "";
            const long m = units < 0 ? -units : units;
            switch (i % 4) {
            case 0:
            case 1:
                std::snprintf(text, sizeof text, "%s%ld.%04ld", sign, m / 10000, m % 10000);
                break;
            case 2:
                std::snprintf(text, sizeof text, "%s%ld.%03ld", sign, m / 1000, m % 1000);
                break;
            default:
                std::snprintf(text, sizeof text, "%s%ld.", sign, m / 10000);
            }
            out.emplace_back(text);
        }
        return out;
    }();
    return words;
}

void ShiftExact(benchmark::State &state, int precision) {
    const std::vector<std::string> &words = Words();
    DecimalLiteral offset;
    ParseDecimal("1.5", offset);
    char out[kDecimalTextSize];
    for (auto _ : state) {
        long written = 0;
        for (const std::string &w : words) {
            DecimalLiteral word;
            if (ParseDecimal(w, word) != DecimalRead::Ok)
                continue;
            auto shifted = ShiftedDecimal(word, offset.value, precision);
            if (shifted)
                written += FormatDecimal(*shifted, out);
        }
        benchmark::DoNotOptimize(written);
        benchmark::DoNotOptimize(out);
    }
    state.counters["ns_per_word"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kWords,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["words"] = kWords;
}

void BM_ShiftExactKeepDecimals(benchmark::State &state) { ShiftExact(state, kKeepDecimals); }
void BM_ShiftExactPrecision3(benchmark::State &state) { ShiftExact(state, 3); }

} // namespace

BENCHMARK(BM_ShiftExactKeepDecimals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftExactPrecision3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

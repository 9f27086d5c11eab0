// The NC reader alone: every row of a generated program of a million rows (held in memory,
// so the figure is the reader's and not the disk's) split into its tokens, once per dialect.
// The counters give the seconds per million rows and the tokens read per row; the head
// benchmarks read only each row's head (ReadExtent::Head).
//
//   bench_ncreader [--benchmark_filter=...]     VANTOR_BENCH_ROWS=n changes the program's length
#include "ncreader/nc_reader.h"
#include "support/nc_generator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace vantor;

namespace {

size_t BenchRows() {
    const char *rows = std::getenv("VANTOR_BENCH_ROWS");
    return rows ? static_cast<size_t>(std::atol(rows)) : 1000000;
}

// A program the dialect's controls read: mostly numbered moves, now and then a comment, and
// rows of the dialect's own (parameters, o-words, conversational blocks).
const std::vector<std::string> &Program(Dialect dialect) {
    static std::vector<std::string> programs[5];
    std::vector<std::string> &rows = programs[static_cast<int>(dialect)];
    if (!rows.empty())
        return rows;
    size_t count = BenchRows();
    rows.reserve(count);
    std::uint64_t state = 27;
    std::string line;
    for (size_t i = 0; i < count; ++i) {
        line.clear();
        if (dialect == Dialect::Heidenhain) {
            char text[96];
            std::snprintf(text, sizeof text, "%zu L X%+.3f Y%+.3f Z%+.3f R0 F%u", i + 1,
                          static_cast<double>(bench::NextRandom(state) % 200000) / 1000.0 - 100,
                          static_cast<double>(bench::NextRandom(state) % 200000) / 1000.0 - 100,
                          -static_cast<double>(bench::NextRandom(state) % 5000) / 1000.0,
                          static_cast<unsigned>(100 + bench::NextRandom(state) % 900));
            line = text;
        } else {
            bench::MakeNcBlock(i + 1, state, line);
        }
        if (i % 50 == 0)
            line += dialect == Dialect::Siemens || dialect == Dialect::Heidenhain ? " ; PASS X1 Y2"
                                                                                  : " (PASS X1 Y2)";
        if (i % 97 == 0) {
            switch (dialect) {
            case Dialect::Fanuc:
                line = "#101 = [#101 + 1.5] (STEP)";
                break;
            case Dialect::LinuxCnc:
                line = "o100 if [#<depth> GT 2]";
                break;
            case Dialect::Grbl:
                line = "$J=G91 X10 F100";
                break;
            case Dialect::Siemens:
                line = "N10 R1=R1+2.5 X=IC(R1) ; step";
                break;
            case Dialect::Heidenhain:
                line = "12 CC X+10 Y+20 ~";
                break;
            }
        }
        rows.push_back(line);
    }
    return rows;
}

void ReadEveryRow(benchmark::State &state, Dialect dialect, ReadExtent extent) {
    const std::vector<std::string> &rows = Program(dialect);
    std::vector<Token> tokens;
    size_t total = 0;
    for (auto _ : state) {
        for (const std::string &row : rows) {
            ReadNcRow(row, dialect, tokens, extent);
            total += tokens.size();
        }
        benchmark::DoNotOptimize(total);
    }
    double iterations = static_cast<double>(state.iterations());
    double millions = static_cast<double>(rows.size()) / 1e6;
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["s_per_million_rows"] = benchmark::Counter(
        millions * iterations, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["tokens_per_row"] =
        static_cast<double>(total) / (iterations * static_cast<double>(rows.size()));
}

void BM_ReadEveryRow(benchmark::State &state, Dialect dialect) {
    ReadEveryRow(state, dialect, ReadExtent::Row);
}

// Only each row's head, as a pass that wants the block number reads it.
void BM_ReadEveryHead(benchmark::State &state, Dialect dialect) {
    ReadEveryRow(state, dialect, ReadExtent::Head);
}

} // namespace

BENCHMARK_CAPTURE(BM_ReadEveryHead, fanuc, Dialect::Fanuc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadEveryHead, heidenhain, Dialect::Heidenhain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadEveryRow, fanuc, Dialect::Fanuc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadEveryRow, linuxcnc, Dialect::LinuxCnc)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadEveryRow, grbl, Dialect::Grbl)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadEveryRow, siemens, Dialect::Siemens)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadEveryRow, heidenhain, Dialect::Heidenhain)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The line store on big generated NC programs (100 thousand, 1 million and 10 million lines of
// about 40 bytes, some CR LF): load against `wc -l`, peak memory, random ReadRowText, inserts and
// deletes in the middle, 1 million WriteRowText calls spread over the file, a read and write of
// every row in order (an NC utility's pass), and a save after one changed row against `cp`.
//
// VANTOR_BENCH_MAX_LINES limits the sizes (e.g. 1000000 to leave out the 10 million file).
// The files are made in a temporary directory under TMPDIR (or /tmp) and deleted at the end.
#include "support/bench_support.h"

#include "app/app.h"
#include "store/line_store.h"
#include "store/store_internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace vantor::bench {
namespace {

BenchEnvironment &Environment() {
    static BenchEnvironment env;
    return env;
}

std::string ProgramPath(std::int64_t lines) {
    std::string path = Environment().Path("nc_" + std::to_string(lines) + ".nc");
    static std::map<std::int64_t, bool> made;
    if (!made[lines]) {
        GenerateNcFile(path, static_cast<std::uint64_t>(lines), 7, 10);
        made[lines] = true;
    }
    return path;
}

std::int64_t loadedLines = -1;

void LoadProgram(std::int64_t lines) {
    CloseStore();
    MutableStore.CurrentFile = ProgramPath(lines);
    FindCurrentFileDir();
    LoadFile();
    MutableStore.Modified = 0;
    loadedLines = lines;
}

void EnsureLoaded(std::int64_t lines) {
    if (loadedLines != lines || !Store.FileOpen)
        LoadProgram(lines);
}

bool SizeWanted(benchmark::State &state) {
    const char *max = std::getenv("VANTOR_BENCH_MAX_LINES");
    if (max && state.range(0) > std::atoll(max)) {
        state.SkipWithError("left out by VANTOR_BENCH_MAX_LINES");
        return false;
    }
    return true;
}

void BM_Load(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    std::string path = ProgramPath(state.range(0));
    // Warm the page cache for both, so that both read from memory.
    double wc = TimeCommand("wc -l " + path);
    wc = std::min(wc, TimeCommand("wc -l " + path));
    // A load writes nothing but the segment table; the first one is not timed all the same
    // (it brings the file into the page cache for the loads that are).
    LoadProgram(state.range(0));
    double total = 0;
    long peak = 0;
    for (auto _ : state) {
        CloseStore();
        loadedLines = -1;
        ResetPeakRss();
        double start = NowSeconds();
        LoadProgram(state.range(0));
        double took = NowSeconds() - start;
        state.SetIterationTime(took);
        total += took;
        peak = std::max(peak, PeakRssKb());
    }
    state.counters["rows"] = Store.LastRow;
    state.counters["wc_l_s"] = wc;
    state.counters["vs_wc_l"] = total / static_cast<double>(state.iterations()) / wc;
    state.counters["peak_rss_kb"] = static_cast<double>(peak);
}

void BM_ReadRowRandom(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    EnsureLoaded(state.range(0));
    std::uint64_t seed = 99;
    for (auto _ : state) {
        RowIndex row =
            static_cast<RowIndex>(NextRandom(seed) % static_cast<std::uint64_t>(Store.LastRow));
        benchmark::DoNotOptimize(ReadRowText(row).Type);
    }
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
}

void BM_InsertBlankRowsMiddle(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    EnsureLoaded(state.range(0));
    RowIndex middle = Store.LastRow / 2;
    for (auto _ : state)
        InsertBlankRows(middle, 1);
    state.counters["segments"] = Store.SegmentCount;
    loadedLines = -1; // load afresh for the next measurement
}

void BM_DeleteRowsMiddle(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    EnsureLoaded(state.range(0));
    RowIndex middle = Store.LastRow / 2;
    for (auto _ : state) {
        if (Store.LastRow < middle + 10) {
            state.SkipWithError("file used up");
            break;
        }
        DeleteRows(middle, 1);
    }
    loadedLines = -1;
}

// 1 million WriteRowText calls over the whole file: in row order with an even stride (as an NC
// utility walks the file), or at random rows (range(1) = 1).
void BM_WriteRowMillion(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    const int calls = 1000000;
    const bool random = state.range(1) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        LoadProgram(state.range(0));
        ResetPeakRss();
        state.ResumeTiming();
        std::uint64_t seed = 5;
        double stride = static_cast<double>(Store.LastRow) / calls;
        for (int i = 0; i < calls; ++i) {
            RowIndex row = random ? static_cast<RowIndex>(NextRandom(seed) %
                                                          static_cast<std::uint64_t>(Store.LastRow))
                                  : static_cast<RowIndex>(i * stride);
            WriteRowText(row, "N1234 G01 X1.000 Y2.000 Z-0.500 F300");
        }
    }
    state.counters["calls_per_s"] =
        benchmark::Counter(calls, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
    loadedLines = -1;
}

// One pass of an NC utility: every row read in order and written back changed, then the
// same rows read again (from the change file).
void BM_ReadWriteEveryRowInOrder(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    double writePass = 0, readPass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        LoadProgram(state.range(0));
        ResetPeakRss();
        state.ResumeTiming();
        double start = NowSeconds();
        for (RowIndex r = 0; r < Store.LastRow; ++r) {
            const RowText read = ReadRowText(r);
            char text[kLineBufferSize];
            std::memcpy(text, read.Text.data(), read.Text.size() + 1);
            text[0] = 'M';
            WriteRowText(r, std::string_view(text, std::max<size_t>(read.Text.size(), 1)));
        }
        double middle = NowSeconds();
        for (RowIndex r = 0; r < Store.LastRow; ++r)
            benchmark::DoNotOptimize(ReadRowText(r).Type);
        writePass += middle - start;
        readPass += NowSeconds() - middle;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_write_pass_s"] = writePass / n;
    state.counters["read_changed_pass_s"] = readPass / n;
    state.counters["peak_rss_kb"] = static_cast<double>(PeakRssKb());
    loadedLines = -1;
}

void BM_SaveOneChangedRow(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    std::string path = ProgramPath(state.range(0));
    std::string copy = path + ".cp";
    double cp = 1e9, cpSync = 1e9;
    for (int i = 0; i < 2; ++i) {
        cp = std::min(cp, TimeCommand("cp " + path + " " + copy));
        RemoveFile(copy);
        cpSync = std::min(cpSync, TimeCommand("cp " + path + " " + copy + " && sync " + copy));
        RemoveFile(copy);
    }
    double total = 0;
    long peak = 0;
    for (auto _ : state) {
        LoadProgram(state.range(0));
        WriteRowText(Store.LastRow / 2, "N5 G00 X0 Y0 (changed)");
        MutableStore.Modified = 1;
        ResetPeakRss();
        double start = NowSeconds();
        bool saved = SaveFile().ok();
        double took = NowSeconds() - start;
        if (!saved)
            state.SkipWithError("save failed");
        state.SetIterationTime(took);
        total += took;
        peak = std::max(peak, PeakRssKb());
    }
    double mean = total / static_cast<double>(state.iterations());
    state.counters["cp_s"] = cp;
    state.counters["vs_cp"] = mean / cp;
    state.counters["vs_cp_sync"] = mean / cpSync;
    state.counters["peak_rss_kb"] = static_cast<double>(peak);
    loadedLines = -1;
}

#define SIZES Arg(100000)->Arg(1000000)->Arg(10000000)

BENCHMARK(BM_Load)->SIZES->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRowRandom)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertBlankRowsMiddle)->SIZES->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteRowsMiddle)->SIZES->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteRowMillion)
    ->ArgsProduct({{100000, 1000000, 10000000}, {0, 1}})
    ->ArgNames({"lines", "random"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWriteEveryRowInOrder)->SIZES->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOneChangedRow)
    ->SIZES->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantor::bench

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    vantor::bench::Environment();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vantor::CloseStore();
    return 0;
}

// The compare engine on big generated NC programs: two 1-million-line files with 20
// scattered differences (changed, inserted and deleted runs within the look-ahead) against
// GNU diff on the same pair, and two identical 10-million-line files against cmp. Also the
// engine's peak memory (resident size grown during the compare), the report of the
// differences, and the same compare run from the COMPARE FILES dialog, which lets waiting
// window messages through as it goes, against the engine alone.
//
// VANTOR_BENCH_MAX_LINES limits the sizes (e.g. 1000000 to leave out the 10 million files).
// The files are made in a temporary directory under TMPDIR (or /tmp) and deleted at the end.
#include "support/bench_support.h"

#include "compare/compare_engine.h"
#include "compare/ui/compare_dialogs.h"
#include "compare/ui/compare_ui_internal.h"
#include "platform/headless/headless_platform.h"
#include "resources/compare_dialog_ids.h"
#include "store/line_store.h"
#include "store/store_internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

namespace vantor::bench {
namespace {

BenchEnvironment &Environment() {
    static BenchEnvironment env;
    return env;
}

bool SizeWanted(benchmark::State &state) {
    const char *max = std::getenv("VANTOR_BENCH_MAX_LINES");
    if (max && state.range(0) > std::atoll(max)) {
        state.SkipWithError("left out by VANTOR_BENCH_MAX_LINES");
        return false;
    }
    return true;
}

std::string ProgramPath(std::int64_t lines) {
    std::string path = Environment().Path("compare_" + std::to_string(lines) + ".nc");
    static std::map<std::int64_t, bool> made;
    if (!made[lines]) {
        GenerateNcFile(path, static_cast<std::uint64_t>(lines), 7, 10);
        made[lines] = true;
    }
    return path;
}

// The program with `differences` edits spread over it, in turn: 1 to 3 changed lines, 1 to 3
// inserted lines, 1 to 3 deleted lines.
std::string EditedCopy(const std::string &path, std::int64_t lines, int differences) {
    std::string copy = path + ".edited";
    std::ifstream in(path, std::ios::binary);
    std::ofstream out(copy, std::ios::binary | std::ios::trunc);
    std::int64_t every = lines / (differences + 1);
    std::string line;
    for (std::int64_t n = 0; std::getline(in, line); ++n) {
        std::int64_t edit = n / every, offset = n % every;
        int run = 1 + static_cast<int>(edit % 3);
        if (edit >= 1 && edit <= differences && offset < run) {
            switch (edit % 3) {
            case 0:
                out << "N99999 G01 X9.999 (CHANGED)\n";
                break;
            case 1:
                out << "(INSERTED)\n" << line << '\n';
                break;
            case 2:
                break; // deleted
            }
            continue;
        }
        out << line << '\n';
    }
    return copy;
}

CompareFiles Files(const std::string &file1, const std::string &file2) {
    return MakeCompareFiles(file1, file2, Environment().dir, "Bnch");
}

// Runs the compare as the benchmark's iterations; fills the engine's counters.
void TimeCompare(benchmark::State &state, const CompareFiles &files, bool ignoreSpaces,
                 double reference, const char *referenceName) {
    double total = 0;
    long grown = 0;
    for (auto _ : state) {
        long before = CurrentRssKb();
        ResetPeakRss();
        double start = NowSeconds();
        int rc = RunCompare(files, kDefaultLookAhead, ignoreSpaces);
        double took = NowSeconds() - start;
        if (rc != 0)
            state.SkipWithError("compare failed");
        grown = std::max(grown, PeakRssKb() - before);
        state.SetIterationTime(took);
        total += took;
        CloseCompareFiles();
    }
    double mean = total / static_cast<double>(state.iterations());
    state.counters["records"] = static_cast<double>(Compare.LastRecord + 1);
    state.counters["differences"] =
        static_cast<double>(Compare.Mods + Compare.Inserts + Compare.Deletes);
    state.counters[std::string(referenceName) + "_s"] = reference;
    state.counters[std::string("vs_") + referenceName] = mean / reference;
    state.counters["engine_peak_kb"] = static_cast<double>(grown);
    state.counters["process_peak_kb"] = static_cast<double>(PeakRssKb());
}

// range(0): lines; range(1): Ignore Spaces.
void BM_CompareScatteredDifferences(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    std::string file1 = ProgramPath(state.range(0));
    std::string file2 = EditedCopy(file1, state.range(0), 20);
    // Warm the page cache for both, then take diff's best of three.
    double diff = 1e9;
    for (int n = 0; n < 3; ++n)
        diff = std::min(diff, TimeCommand("diff " + file1 + " " + file2));
    TimeCompare(state, Files(file1, file2), state.range(1) != 0, diff, "diff");
    RemoveFile(file2);
}

void BM_CompareIdentical(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    std::string file1 = ProgramPath(state.range(0));
    std::string file2 = file1 + ".copy";
    if (std::system(("cp " + file1 + " " + file2).c_str()) != 0) {
        state.SkipWithError("copy failed");
        return;
    }
    double cmp = 1e9;
    for (int n = 0; n < 3; ++n)
        cmp = std::min(cmp, TimeCommand("cmp " + file1 + " " + file2));
    TimeCompare(state, Files(file1, file2), state.range(1) != 0, cmp, "cmp");
    RemoveFile(file2);
}

// The report of the differences of the 1-million-line pair (what printing reads).
void BM_WriteReportDifferencesOnly(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    std::string file1 = ProgramPath(state.range(0));
    std::string file2 = EditedCopy(file1, state.range(0), 20);
    if (RunCompare(Files(file1, file2), kDefaultLookAhead, false) != 0) {
        state.SkipWithError("compare failed");
        return;
    }
    std::int64_t lines = 0;
    for (auto _ : state)
        lines = WriteReport(true);
    state.counters["report_lines"] = static_cast<double>(lines);
    CloseCompareFiles();
    RemoveFile(file2);
}

// The compare as Compare in the COMPARE FILES dialog runs it (on the headless platform),
// against the engine alone on the same pair.
void BM_CompareFromTheDialog(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    std::string file1 = ProgramPath(state.range(0));
    std::string file2 = EditedCopy(file1, state.range(0), 20);
    double engine = 1e9;
    for (int n = 0; n < 3; ++n) {
        double start = NowSeconds();
        RunCompare(Files(file1, file2), kDefaultLookAhead, true);
        engine = std::min(engine, NowSeconds() - start);
        CloseCompareFiles();
    }
    HeadlessPlatform ui;
    SetPlatform(&ui);
    MutableStore.WorkDir = Environment().dir;
    MutableStore.InstanceTag = "Bnch";
    MutableCompareUi.File1Path = file1;
    MutableCompareUi.File2Path = file2;
    double best = 1e9;
    int passes = 0;
    for (auto _ : state) {
        ui.ExpectDialog(IDD_COMPARE_FILES, [&](HeadlessDialog &d) {
            d.Click(IDC_COMPARE_START);
            passes = d.Passes();
        });
        double start = NowSeconds();
        if (RunCompareFilesDialog() != kCompareDone)
            state.SkipWithError("compare failed");
        double took = NowSeconds() - start;
        state.SetIterationTime(took);
        best = std::min(best, took);
        CloseCompareFiles();
    }
    SetPlatform(nullptr);
    // Best against best: the machine's other work weighs on single runs.
    state.counters["engine_s"] = engine;
    state.counters["vs_engine"] = best / engine;
    state.counters["message_passes"] = passes;
    RemoveFile(file2);
}

BENCHMARK(BM_CompareScatteredDifferences)
    ->ArgsProduct({{1000000}, {0, 1}})
    ->ArgNames({"lines", "ignore_spaces"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareIdentical)
    ->ArgsProduct({{1000000, 10000000}, {0, 1}})
    ->ArgNames({"lines", "ignore_spaces"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareFromTheDialog)
    ->Arg(1000000)
    ->ArgNames({"lines"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteReportDifferencesOnly)
    ->Arg(1000000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantor::bench

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    vantor::bench::Environment();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vantor::ResetCompareState();
    return 0;
}

// The compare engine on big generated NC programs. The look-ahead method, in this process:
// two 1-million-line files with 20 scattered differences (changed, inserted and deleted runs
// within the look-ahead) against GNU diff on the same pair, and two identical 10-million-line
// files against cmp. Also the engine's peak memory (resident size grown during the compare), the
// report of the differences, and the same compare run from the COMPARE FILES dialog, which lets
// waiting window messages through as it goes, against the engine alone.
//
// The fewest-changes method, as whole processes (`vantor --diff FILE2 FILE1 --unified`):
// against `diff -u` on the 1-million-line pair (vs_diff, aim: within 0.5), against cmp on the
// identical 10-million-line pair (vs_cmp, aim: within 2), and on two 100-million-line files
// with 1,000 scattered differences (peak_MiB, aim: under 64) only with VANTOR_BENCH_HUGE=1:
// those files take about 9 GB of disk. VANTOR_BENCH_HUGE_DIFF=1 runs diff -u on them too
// (it holds both files in memory: gigabytes).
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
#include <fcntl.h>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace vantor::bench {
namespace {

BenchEnvironment &Environment() {
    static BenchEnvironment env;
    return env;
}

constexpr std::int64_t kHugeLines = 100000000;

bool Wanted(const char *variable) {
    const char *value = std::getenv(variable);
    return value && *value && *value != '0';
}

bool SizeWanted(benchmark::State &state) {
    const char *max = std::getenv("VANTOR_BENCH_MAX_LINES");
    if (max && state.range(0) > std::atoll(max)) {
        state.SkipWithError("left out by VANTOR_BENCH_MAX_LINES");
        return false;
    }
    if (state.range(0) >= kHugeLines && !Wanted("VANTOR_BENCH_HUGE")) {
        state.SkipWithError("100 million lines only with VANTOR_BENCH_HUGE=1");
        return false;
    }
    return true;
}

struct Run {
    double seconds = 0;
    long peakKb = 0;
    int exitCode = -1;
};

// Runs a program, its output discarded, and measures it as a whole.
Run Measure(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    double start = NowSeconds();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        run.seconds = NowSeconds() - start;
        run.peakKb = usage.ru_maxrss;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The best of three runs (the first also warms the page cache); exit codes 0 and 1 are
// answers of a compare, anything else a failure.
Run BestOfThree(const std::vector<std::string> &args) {
    Run best;
    best.seconds = 1e9;
    for (int n = 0; n < 3; ++n) {
        Run run = Measure(args);
        if (run.exitCode != 0 && run.exitCode != 1)
            return run;
        if (run.seconds < best.seconds)
            best = run;
    }
    return best;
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

std::string ProgramPathOnce(std::int64_t lines) {
    std::string path = Environment().Path("compare_" + std::to_string(lines) + ".nc");
    GenerateNcFile(path, static_cast<std::uint64_t>(lines), 7, 10);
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

#ifdef VANTOR_PROGRAM
// `vantor --diff file2 file1 --unified` with the fewest changes against `reference`.
void TimeFewest(benchmark::State &state, const std::string &file1, const std::string &file2,
                const Run &reference, const char *referenceName) {
    if (reference.exitCode != 0 && reference.exitCode != 1) {
        state.SkipWithError((std::string(referenceName) + " failed").c_str());
        return;
    }
    Run best;
    best.seconds = 1e9;
    for (auto _ : state) {
        Run run = Measure({VANTOR_PROGRAM, "--diff", file2, file1, "--unified"});
        if (run.exitCode != 0 && run.exitCode != 1) {
            state.SkipWithError("vantor --diff failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        if (run.seconds < best.seconds)
            best = run;
    }
    state.counters["vantor_s"] = best.seconds;
    state.counters["peak_MiB"] = static_cast<double>(best.peakKb) / 1024.0;
    if (reference.seconds > 0) {
        state.counters[std::string(referenceName) + "_s"] = reference.seconds;
        state.counters[std::string("vs_") + referenceName] = best.seconds / reference.seconds;
        state.counters[std::string(referenceName) + "_peak_MiB"] =
            static_cast<double>(reference.peakKb) / 1024.0;
    }
}

// range(0): lines; range(1): scattered differences.
void BM_FewestScatteredDifferences(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    bool huge = state.range(0) >= kHugeLines;
    std::string file1 = huge ? ProgramPathOnce(state.range(0)) : ProgramPath(state.range(0));
    std::string file2 = EditedCopy(file1, state.range(0), static_cast<int>(state.range(1)));
    Run diff;
    if (!huge || Wanted("VANTOR_BENCH_HUGE_DIFF"))
        diff = huge ? Measure({"diff", "-u", file1, file2})
                    : BestOfThree({"diff", "-u", file1, file2});
    else
        diff.exitCode = 0; // not run
    TimeFewest(state, file1, file2, diff, "diff");
    RemoveFile(file2);
    if (huge)
        RemoveFile(file1);
}

void BM_FewestIdentical(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    std::string file1 = ProgramPath(state.range(0));
    std::string file2 = file1 + ".copy";
    if (std::system(("cp " + file1 + " " + file2).c_str()) != 0) {
        state.SkipWithError("copy failed");
        return;
    }
    TimeFewest(state, file1, file2, BestOfThree({"cmp", file1, file2}), "cmp");
    RemoveFile(file2);
}

BENCHMARK(BM_FewestScatteredDifferences)
    ->Args({1000000, 20})
    ->ArgNames({"lines", "differences"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FewestScatteredDifferences)
    ->Args({kHugeLines, 1000})
    ->ArgNames({"lines", "differences"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FewestIdentical)
    ->Arg(10000000)
    ->ArgNames({"lines"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
#endif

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

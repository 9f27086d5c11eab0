// Printing a large program into a PDF file from the command line (the real Qt print path),
// against the text printers of the package archive printing the same file to PostScript:
// enscript and paps, each when installed. `ratio_enscript` and `ratio_paps` are the editor's
// time over theirs (aim: within 3). Memory stays flat: `rss_ratio` is the editor's peak
// memory printing the large file over its peak printing the 100 000-row one.
//
//   bench_print [--benchmark_filter=...]   VANTOR_BENCH_PRINT_LARGE_ROWS=n (default 1000000)
#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

using namespace vantor;

namespace {

constexpr long long kRows = 100000;

long long LargeRows() {
    const char *rows = std::getenv("VANTOR_BENCH_PRINT_LARGE_ROWS");
    return rows ? std::atoll(rows) : 1000000;
}

struct Run {
    double seconds = 0;
    long peakKb = 0;
    int exitCode = -1;
};

// Runs a program (standard output into `out` when given) and measures it as a whole.
Run Measure(const std::vector<std::string> &args, const std::string &out = "/dev/null") {
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    double start = bench::NowSeconds();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        run.seconds = bench::NowSeconds() - start;
        run.peakKb = usage.ru_maxrss;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

bool Installed(const char *tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class Files {
  public:
    static Files &Get() {
        static Files files;
        return files;
    }
    std::string Program(long long rows) {
        std::string &path = programs_[rows];
        if (path.empty()) {
            path = env_.Path("part" + std::to_string(rows) + ".nc");
            bench::GenerateNcFile(path, static_cast<std::uint64_t>(rows));
        }
        return path;
    }
    std::string Out(const std::string &name) const { return env_.Path(name); }

  private:
    bench::BenchEnvironment env_;
    std::map<long long, std::string> programs_;
};

std::map<std::string, double> Seconds;
std::map<long long, long> EditorPeakKb;

void Report(benchmark::State &state, const char *name, const std::vector<std::string> &args,
            const std::string &out = "/dev/null") {
    Run run;
    for (auto _ : state) {
        run = Measure(args, out);
        if (run.exitCode != 0) {
            state.SkipWithError((std::string(name) + " failed").c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    Seconds[name] = run.seconds;
    state.counters["s"] = run.seconds;
    state.counters["peak_MiB"] = static_cast<double>(run.peakKb) / 1024.0;
}

void BM_Enscript(benchmark::State &state) {
    if (!Installed("enscript")) {
        state.SkipWithError("enscript is not installed");
        return;
    }
    Files &f = Files::Get();
    Report(state, "enscript", {"enscript", "-q", "-p", f.Out("enscript.ps"), f.Program(kRows)});
}

void BM_Paps(benchmark::State &state) {
    if (!Installed("paps")) {
        state.SkipWithError("paps is not installed");
        return;
    }
    Files &f = Files::Get();
    Report(state, "paps", {"paps", f.Program(kRows)}, f.Out("paps.ps"));
}

void BM_EditorPrintPdf(benchmark::State &state) {
#ifdef VANTOR_PROGRAM
    long long rows = state.range(0) == 0 ? kRows : LargeRows();
    Files &f = Files::Get();
    std::string name = "vantor" + std::to_string(rows);
    Run run;
    for (auto _ : state) {
        run = Measure({VANTOR_PROGRAM, "--print", f.Program(rows), "--pdf", f.Out("out.pdf")});
        if (run.exitCode != 0) {
            state.SkipWithError("vantor --print failed");
            return;
        }
        state.SetIterationTime(run.seconds);
    }
    EditorPeakKb[rows] = run.peakKb;
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["s"] = run.seconds;
    state.counters["peak_MiB"] = static_cast<double>(run.peakKb) / 1024.0;
    if (rows == kRows) {
        for (const char *tool : {"enscript", "paps"})
            if (Seconds.count(tool))
                state.counters[std::string("ratio_") + tool] = run.seconds / Seconds[tool];
    } else if (EditorPeakKb.count(kRows)) {
        state.counters["rss_ratio"] =
            static_cast<double>(run.peakKb) / static_cast<double>(EditorPeakKb[kRows]);
    }
#else
    state.SkipWithError("built without the Qt program");
#endif
}

} // namespace

BENCHMARK(BM_Enscript)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paps)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorPrintPdf)->Arg(0)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorPrintPdf)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The backplot engine: the moves of a generated program of N rows into the move file and its
// tree, then a whole repaint of the fitted view; the resident memory before and after.
// The pane through the whole editor on the headless platform (BM_BackplotPane): F9 on a file of
// N lines, the time to its first picture, the rows read a second, the longest exchange with the
// interpreter's thread (what a key waits at most), a full repaint, and the memory the pane adds.
// 100 million lines only with VANTOR_BENCH_HUGE=1 (the file is about 3 GB).
#include "app/app.h"
#include "backplot/backplot.h"
#include "backplot/ui/backplot_pane.h"
#include "store/line_store.h"
#include "store/store_internal.h"
#include "support/bench_support.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace vantor {
namespace {

// A surfacing program made row by row: zigzag passes of short feeds with an arc at each end.
class GeneratedRows : public RowSource {
  public:
    explicit GeneratedRows(int64_t rows) : rows_(rows) {}
    bool NextRow(std::string_view &row) override {
        if (next_ >= rows_)
            return false;
        int64_t i = next_++;
        int n;
        if (i == 0)
            n = std::snprintf(text_, sizeof text_, "G90 G17 G0 X0 Y0 Z5");
        else if (i == 1)
            n = std::snprintf(text_, sizeof text_, "G1 Z0 F1000");
        else if (i % 500 == 0)
            n = std::snprintf(text_, sizeof text_, "G3 Y%.3f R0.5", 1.0 * double(i / 500));
        else
            n = std::snprintf(text_, sizeof text_, "G1 X%.3f Z%.3f",
                              double((i / 500) % 2 ? 500 - i % 500 : i % 500) * 0.2,
                              std::sin(double(i) * 0.01));
        row = std::string_view(text_, size_t(n));
        return true;
    }
    uint64_t Mark() override { return uint64_t(next_); }
    void Seek(uint64_t mark) override { next_ = int64_t(mark); }

  private:
    int64_t rows_, next_ = 0;
    char text_[64];
};

class CountingSurface : public PlotSurface {
  public:
    void Line(double, double, double, double, PlotPen) override { ++lines; }
    int64_t lines = 0;
};

double ResidentMb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            in >> kb;
            return kb / 1024;
        }
        std::getline(in, key);
    }
    return 0;
}

std::string WorkDir() {
    std::string dir =
        (std::filesystem::temp_directory_path() / ("bench_backplot_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_BuildPlot(benchmark::State &state) {
    std::string dir = WorkDir();
    double before = ResidentMb(), after = 0;
    for (auto _ : state) {
        Backplot plot;
        plot.Open(dir);
        GeneratedRows rows(state.range(0));
        MotionFigures f;
        plot.Build(rows, Dialect::Fanuc, MachineProfile(), f);
        after = ResidentMb();
        benchmark::DoNotOptimize(plot.MoveCount());
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["rss_growth_MB"] = after - before;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BuildPlot)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State &state) {
    std::string dir = WorkDir();
    Backplot plot;
    plot.Open(dir);
    GeneratedRows rows(state.range(0));
    MotionFigures f;
    plot.Build(rows, Dialect::Fanuc, MachineProfile(), f);
    PlotCamera camera = FitCamera(plot.Extents(), PlotView::Iso, 800, 600);
    int64_t segments = 0;
    double before = ResidentMb();
    for (auto _ : state) {
        CountingSurface s;
        DrawBackplot(plot, camera, PlotRequest(), s);
        segments = s.lines;
    }
    state.counters["segments"] = double(segments);
    state.counters["moves"] = double(plot.MoveCount());
    state.counters["rss_growth_MB"] = ResidentMb() - before;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FullRepaint)->Arg(1000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);

constexpr int64_t kHugeLines = 100000000;

void BM_BackplotPane(benchmark::State &state) {
    const int64_t lines = state.range(0);
    const char *huge = std::getenv("VANTOR_BENCH_HUGE");
    if (lines >= kHugeLines && !(huge && *huge && *huge != '0')) {
        state.SkipWithError("100 million lines only with VANTOR_BENCH_HUGE=1");
        return;
    }
    bench::BenchEnvironment env;
    std::string program = env.Path("big.nc");
    bench::GenerateNcFile(program, uint64_t(lines), 7, 10);
    std::filesystem::current_path(env.dir);
    ResetAllState();
    SetPlatform(&env.ui);
    StartEditor({program});
    double first = 0, read = 0, longest = 0, repaint = 0;
    long before = 0, after = 0;
    for (auto _ : state) {
        before = bench::CurrentRssKb();
        double start = bench::NowSeconds();
        env.ui.Send(WM_COMMAND, WPARAM(IDM_BACKPLOT), 0);
        // The timer's ticks as the desktop gives them, the pane painted when it asks.
        while (BackplotReading()) {
            double t0 = bench::NowSeconds();
            env.ui.FireTimer(kBackplotFeedTimer);
            longest = std::max(longest, bench::NowSeconds() - t0);
            if (env.ui.PaintSidePane() && first == 0 && PaneBackplot().MoveCount() > 0)
                first = bench::NowSeconds() - start;
        }
        read = bench::NowSeconds() - start;
        env.ui.PaintSidePane();
        after = bench::CurrentRssKb();
        const int kRepaints = 5;
        double t0 = bench::NowSeconds();
        for (int i = 0; i < kRepaints; ++i) {
            env.ui.InvalidateSidePane();
            env.ui.PaintSidePane();
        }
        repaint = (bench::NowSeconds() - t0) / kRepaints;
    }
    state.counters["first_picture_ms"] = first * 1000;
    state.counters["rows_per_s"] = double(lines) / read;
    state.counters["longest_tick_ms"] = longest * 1000;
    state.counters["repaint_ms"] = repaint * 1000;
    state.counters["segments"] = double(LastPaneCounts().Segments);
    state.counters["moves"] = double(PaneBackplot().MoveCount());
    state.counters["pane_rss_mb"] = double(after - before) / 1024;
    state.counters["peak_rss_mb"] = double(bench::PeakRssKb()) / 1024;
    env.ui.Send(WM_COMMAND, WPARAM(IDM_BACKPLOT), 0);
    MutableStore.Modified = 0;
    env.ui.Send(WM_CLOSE);
    CloseStore();
    SetPlatform(nullptr);
}
// An edit in the middle of a program: the time from the end of the quiet time to the plot
// brought up to date (the moves before the edit kept, the rest made again).
void BM_BackplotEdit(benchmark::State &state) {
    const int64_t lines = state.range(0);
    bench::BenchEnvironment env;
    std::string program = env.Path("edit.nc");
    bench::GenerateNcFile(program, uint64_t(lines), 7, 10);
    std::filesystem::current_path(env.dir);
    ResetAllState();
    SetPlatform(&env.ui);
    StartEditor({program});
    env.ui.Send(WM_COMMAND, WPARAM(IDM_BACKPLOT), 0);
    FinishBackplotReading();
    env.ui.PaintSidePane();
    for (int i = 0; i < lines / 2; ++i)
        env.ui.PressKey(VK_DOWN);
    double total = 0;
    int edits = 0;
    for (auto _ : state) {
        env.ui.PressKey(VK_END);
        env.ui.TypeText("1");
        double t0 = bench::NowSeconds();
        env.ui.FireTimer(kBackplotEditTimer);
        FinishBackplotReading();
        env.ui.PaintSidePane();
        total += bench::NowSeconds() - t0;
        ++edits;
    }
    state.counters["replot_ms"] = total / edits * 1000;
    state.counters["moves"] = double(PaneBackplot().MoveCount());
    env.ui.Send(WM_COMMAND, WPARAM(IDM_BACKPLOT), 0);
    MutableStore.Modified = 0;
    env.ui.Send(WM_CLOSE);
    CloseStore();
    SetPlatform(nullptr);
}
BENCHMARK(BM_BackplotEdit)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BackplotPane)
    ->Arg(1000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Arg(kHugeLines)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace vantor

BENCHMARK_MAIN();

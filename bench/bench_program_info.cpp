// The Program Info window's speed on a big program, through the whole editor on the headless
// platform: Ctrl+I opens the window beside the editor, which reads every row of the store in
// slices on its timer; the editor takes keys between two slices.
//   BM_ProgramInfo   rows a second, the longest slice (what a key typed meanwhile waits at
//                    most: one frame is 16.7 ms), and how often the figures on screen grew
//                    while reading
// 100 million lines only with VANTOR_BENCH_HUGE=1 (the file is about 3 GB).
#include "support/bench_support.h"

#include "app/app.h"
#include "motion/machine_profile.h"
#include "platform/headless/headless_platform.h"
#include "resources/motion_dialog_ids.h"
#include "resources/resources.h"
#include "store/line_store.h"
#include "store/store_internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vantor::bench {
namespace {

constexpr std::int64_t kHugeLines = 100000000;

void BM_ProgramInfo(benchmark::State &state) {
    const std::int64_t lines = state.range(0);
    const char *huge = std::getenv("VANTOR_BENCH_HUGE");
    if (lines >= kHugeLines && !(huge && *huge && *huge != '0')) {
        state.SkipWithError("100 million lines only with VANTOR_BENCH_HUGE=1");
        return;
    }
    BenchEnvironment env;
    std::string program = env.Path("big.nc");
    GenerateNcFile(program, static_cast<std::uint64_t>(lines), 7, 10);
    std::filesystem::current_path(env.dir);
    ResetAllState();
    SetPlatform(&env.ui);
    StartEditor({program});
    double longestGap = 0, seconds = 0;
    int passes = 0, growths = 0;
    for (auto _ : state) {
        double last = NowSeconds(), start = last;
        std::string shown;
        env.ui.Send(WM_COMMAND, static_cast<WPARAM>(IDM_PROGRAM_INFO), 0);
        HeadlessDialog *d = env.ui.OpenDialog(IDD_PROGRAM_INFO);
        if (!d) {
            state.SkipWithError("Program Info did not open");
            break;
        }
        while (d->TimerRuns(1)) {
            double before = NowSeconds();
            d->FireTimer(1);
            double now = NowSeconds();
            longestGap = std::max(longestGap, now - before);
            ++passes;
            std::string figures = d->AreaRowText(IDC_INFO_FIGURES, 0);
            if (figures != shown) {
                shown = figures;
                ++growths;
            }
        }
        seconds = NowSeconds() - start;
        d->Click(IDC_INFO_CLOSE);
    }
    state.counters["rows_per_s"] = static_cast<double>(lines) / seconds;
    state.counters["longest_slice_ms"] = longestGap * 1000;
    state.counters["slices"] = passes;
    state.counters["figure_updates"] = growths;
    state.counters["peak_rss_mb"] = static_cast<double>(PeakRssKb()) / 1024;
    MutableStore.Modified = 0;
    env.ui.Send(WM_CLOSE);
    CloseStore();
    SetPlatform(nullptr);
}

BENCHMARK(BM_ProgramInfo)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Arg(kHugeLines)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace vantor::bench

BENCHMARK_MAIN();

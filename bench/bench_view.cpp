// The text view on a 10-million-line program against a 1000-line one: a full repaint, Page
// Down, Ctrl+End and a keystroke (a character typed and taken back) read only the rows on
// screen, so each should cost the same on both. The benchmarks of the large file report
// `ratio` = its time / the small file's time (aim: within 1.5).
//
//   bench_view [--benchmark_filter=...]    VANTOR_BENCH_VIEW_ROWS=n changes the large file,
//                                           VANTOR_BENCH_VIEW_NC=1 measures in NC Mode
#include "app/app.h"
#include "app/main_window.h"
#include "platform/headless/headless_platform.h"
#include "store/line_store.h"
#include "store/store_internal.h"
#include "support/bench_support.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;
using namespace vantor;

namespace {

constexpr long long kSmallRows = 1000;

long long LargeRows() {
    const char *rows = std::getenv("VANTOR_BENCH_VIEW_ROWS");
    return rows ? std::atoll(rows) : 10000000;
}

// The editor on the headless platform in a maximized-size window (1920 x 1080 pixels),
// started in a scratch home; it loads one program at a time.
class Editor {
  public:
    Editor() {
        previousDir_ = fs::current_path().string();
        fs::current_path(env_.dir);
        ResetAllState();
        SetPlatform(&env_.ui);
        small_ = env_.Path("small.nc");
        large_ = env_.Path("large.nc");
        bench::GenerateNcFile(small_, kSmallRows);
        bench::GenerateNcFile(large_, static_cast<std::uint64_t>(LargeRows()));
        // The small program with a UTF-8 comment on every row: the view's character path.
        utf8_ = env_.Path("utf8.nc");
        std::FILE *out = std::fopen(utf8_.c_str(), "w");
        for (long long i = 0; i < kSmallRows; ++i)
            std::fprintf(out,
                         "N%lld G1 X%lld.5 Y-2.25 F300. (\xC3\x89"
                         "BAUCHE \xC3\x98"
                         "12 "
                         "\xE7\xB2\x97\xE5\x8A\xA0\xE5\xB7\xA5) ; "
                         "\xD0\xA4\xD1\x80\xD0\xB5\xD0\xB7\xD0\xB0\n",
                         10 * (i + 1), i % 100);
        std::fclose(out);
        StartEditor({small_});
        env_.ui.Resize(1920, 1080);
        env_.ui.Send(WM_SETFOCUS);
        if (const char *nc = std::getenv("VANTOR_BENCH_VIEW_NC"); nc && *nc == '1')
            SetNcMode(true);
        loaded_ = small_;
    }
    ~Editor() {
        CloseStore();
        RemoveWorkFiles();
        fs::current_path(previousDir_);
    }
    HeadlessPlatform &ui() { return env_.ui; }

    // 0: the small file, 1: the large one, 2: the small one with UTF-8 comments.
    void Use(int which) {
        const std::string &path = which == 1 ? large_ : which == 2 ? utf8_ : small_;
        if (loaded_ == path)
            return;
        CloseStore();
        MutableStore.CurrentFile = path;
        LoadFile();
        MutableStore.Modified = 0;
        ResetCaretForNewFile();
        ResetScrollBar(kMainWindow);
        RepaintView(kMainWindow);
        loaded_ = path;
    }

  private:
    bench::BenchEnvironment env_;
    std::string previousDir_, small_, large_, utf8_, loaded_;
};

Editor &TheEditor() {
    static Editor editor;
    return editor;
}

// Caret on a middle row, some rows down the screen.
void ToMiddle() {
    MutableView.CurrentRow = MutableStore.LastRow / 2;
    MutableView.CaretScreenRow = 5;
    MutableView.CaretColumn = 3;
}

std::map<std::string, double> SmallTimes; // seconds per operation on the small file

template <typename Operation>
void Measure(benchmark::State &state, const char *name, Operation operation) {
    Editor &ed = TheEditor();
    ed.Use(static_cast<int>(state.range(0)));
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        operation(ed);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    double perOperation = total / static_cast<double>(state.iterations());
    state.counters["rows"] = static_cast<double>(Store.LastRow);
    state.counters["us"] = perOperation * 1e6;
    if (state.range(0) == 0) {
        SmallTimes[name] = perOperation;
    } else if (SmallTimes.count(name) && SmallTimes[name] > 0) {
        state.counters["ratio"] = perOperation / SmallTimes[name];
    }
}

void BM_FullRepaint(benchmark::State &state) {
    Measure(state, "repaint", [](Editor &ed) {
        ToMiddle();
        ed.ui().Send(WM_PAINT);
    });
}

void BM_PageDown(benchmark::State &state) {
    Measure(state, "page down", [](Editor &ed) {
        ToMiddle();
        ed.ui().PressKey(VK_NEXT);
    });
}

void BM_CtrlEnd(benchmark::State &state) {
    Measure(state, "ctrl end", [](Editor &ed) {
        MutableView.CurrentRow = 0;
        MutableView.CaretScreenRow = 0;
        ed.ui().PressKey(VK_END, false, true);
    });
}

void BM_Keystroke(benchmark::State &state) {
    Measure(state, "keystroke", [](Editor &ed) {
        ToMiddle();
        ed.ui().TypeText("X");
        ed.ui().PressKey(VK_BACK);
    });
}

// Every operation on the small file first, so the large file's ratio can be reported.
BENCHMARK(BM_FullRepaint)->Arg(0)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_PageDown)->Arg(0)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_CtrlEnd)->Arg(0)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_Keystroke)->Arg(0)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_FullRepaint)->Arg(1)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_PageDown)->Arg(1)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_CtrlEnd)->Arg(1)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_Keystroke)->Arg(1)->UseManualTime()->MinTime(0.5);

} // namespace

// The UTF-8 comments against the small ASCII file (ratio as for the large file).
BENCHMARK(BM_FullRepaint)->Arg(2)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_PageDown)->Arg(2)->UseManualTime()->MinTime(0.5);
BENCHMARK(BM_Keystroke)->Arg(2)->UseManualTime()->MinTime(0.5);

BENCHMARK_MAIN();

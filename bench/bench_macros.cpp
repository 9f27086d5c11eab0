// Macro replay: one pass of a macro that types a word at column 0 and moves down one row
// (Home, "(MAC)", Down: 19 events), on a program of 1000 rows and on one of 1 million. A pass
// touches only the caret's row and the screen, so it should cost the same on both; the large
// file's benchmark reports `ratio` = its time / the small file's. The continuous run adds a
// 5 ms tick between passes, so a pass well under 1 ms leaves the tick as the run's pace.
#include "app/app.h"
#include "macros/macros.h"
#include "macros/macros_internal.h"
#include "platform/headless/headless_platform.h"
#include "store/line_store.h"
#include "store/store_internal.h"
#include "support/bench_support.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace vantor;

namespace {

MacroEvent Event(unsigned message, int wParam) {
    MacroEvent e;
    e.Message = message;
    e.WParam = static_cast<std::uint16_t>(wParam);
    e.LParam = 1;
    return e;
}

// Home, "(MAC)" typed with Shift for the brackets, Down.
void LoadStampMacro() {
    std::vector<MacroEvent> events = {Event(WM_KEYDOWN, VK_HOME), Event(WM_KEYUP, VK_HOME)};
    for (char c : std::string("(MAC)")) {
        int key = c == '(' ? '9' : c == ')' ? '0' : c;
        events.push_back(Event(WM_KEYDOWN, key));
        events.push_back(Event(WM_CHAR, c));
        events.push_back(Event(WM_KEYUP, key));
    }
    events.push_back(Event(WM_KEYDOWN, VK_DOWN));
    events.push_back(Event(WM_KEYUP, VK_DOWN));
    for (size_t i = 0; i < events.size(); ++i)
        MutableMacros.MacroBuffer.Events[i] = events[i];
    MutableMacros.MacroEventCount = static_cast<int>(events.size());
}

std::map<long long, double> PassSeconds;

void BM_ReplayPass(benchmark::State &state) {
    const long long rows = state.range(0);
    bench::BenchEnvironment env;
    std::string previousDir = fs::current_path().string();
    fs::current_path(env.dir);
    ResetAllState();
    SetPlatform(&env.ui);
    std::string path = env.Path("part.nc");
    bench::GenerateNcFile(path, static_cast<std::uint64_t>(rows));
    StartEditor({path});
    env.ui.Resize(1920, 1080);
    LoadStampMacro();
    MutableView.CurrentRow = MutableStore.LastRow / 2;
    MutableView.CaretScreenRow = 10;
    double total = 0;
    for (auto _ : state) {
        if (CaretPastLastRow())
            MutableView.CurrentRow = 0, MutableView.CaretScreenRow = 0;
        auto start = std::chrono::steady_clock::now();
        ReplayMacro();
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    double perPass = total / static_cast<double>(state.iterations());
    state.counters["us_per_pass"] = perPass * 1e6;
    PassSeconds[rows] = perPass;
    if (rows > 1000 && PassSeconds.count(1000) && PassSeconds[1000] > 0)
        state.counters["ratio"] = perPass / PassSeconds[1000];
    CloseStore();
    RemoveWorkFiles();
    fs::current_path(previousDir);
}

} // namespace

BENCHMARK(BM_ReplayPass)->Arg(1000)->Arg(1000000)->UseManualTime()->MinTime(0.5);

BENCHMARK_MAIN();

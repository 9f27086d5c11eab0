// The Qt view's own repaint on the offscreen desktop, where bench_view measures only the
// core's drawing calls: a full repaint of a 1280 x 800 view of a program in colour (every
// address letter and the comments in a colour of their own, numbers included) and in plain
// black, and Page Down. Each counts the CPU time of the core's drawing into the view's image
// and of the widget's paint of that image. `us` is the CPU time of one operation.
//
//   bench_qt_view [--benchmark_filter=...]      (QT_QPA_PLATFORM=offscreen unless set)
#include "app/app.h"
#include "app/main_window.h"
#include "colors/color_table.h"
#include "colors/colors_internal.h"
#include "platform/qt/qt_platform.h"
#include "store/line_store.h"
#include "store/store_internal.h"
#include "support/bench_support.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;
using namespace vantor;

namespace {

constexpr long long kRows = 20000;

void SetColours(bool on) {
    for (int i = 0; i < 26; ++i) {
        MutableColorTable[i].Color = on ? 0x00200000u * static_cast<unsigned>(i % 8) +
                                              0x00001800u * static_cast<unsigned>(i % 5) + 0x40
                                        : 0;
        MutableColorTable[i].IncludeNumbers = on ? 1 : 0;
    }
    MutableColorTable[kCommentClass].Color = on ? 0x00008000u : 0;
    MutableView.ColorsEnabled = on ? 1 : 0;
}

// The editor on the Qt platform with a generated program, its text view 1280 x 800.
class QtEditor {
  public:
    QtEditor() {
        previousDir_ = fs::current_path().string();
        fs::current_path(env_.dir);
        ResetAllState();
        platform_ = std::make_unique<QtPlatform>();
        SetPlatform(platform_.get());
        std::string path = env_.Path("part.nc");
        bench::GenerateNcFile(path, kRows);
        StartEditor({path});
        QMainWindow *window = platform_->Window();
        window->showNormal();
        QWidget *view = platform_->TextWidget();
        window->resize(window->width() + 1280 - view->width(),
                       window->height() + 800 - view->height());
        QApplication::processEvents();
    }
    ~QtEditor() {
        MutableStore.Modified = 0;
        CloseStore();
        RemoveWorkFiles();
        fs::current_path(previousDir_);
    }
    QWidget *View() const { return platform_->TextWidget(); }
    QtPlatform &Platform() { return *platform_; }

  private:
    bench::BenchEnvironment env_;
    std::unique_ptr<QtPlatform> platform_;
    std::string previousDir_;
};

// Made on first use, gone before the application object.
std::unique_ptr<QtEditor> Editor;

QtEditor &TheEditor() {
    if (!Editor)
        Editor = std::make_unique<QtEditor>();
    return *Editor;
}

template <typename Operation> void Measure(benchmark::State &state, Operation operation) {
    QtEditor &ed = TheEditor();
    SetColours(state.range(0) != 0);
    MutableView.CurrentRow = MutableStore.LastRow / 2;
    MutableView.CaretScreenRow = 5;
    double cpu = 0;
    for (auto _ : state) {
        double start = bench::CpuSeconds();
        operation(ed);
        ed.View()->repaint(); // the widget's paint of what the core drew
        double used = bench::CpuSeconds() - start;
        state.SetIterationTime(used);
        cpu += used;
    }
    state.counters["us"] = cpu / static_cast<double>(state.iterations()) * 1e6;
    state.counters["columns"] = View.ScreenColumns;
    state.counters["rows"] = View.LastScreenRow + 1;
}

void BM_QtFullRepaint(benchmark::State &state) {
    Measure(state, [](QtEditor &) { RepaintView(kMainWindow); });
}

void BM_QtPageDown(benchmark::State &state) {
    Measure(state, [](QtEditor &ed) {
        if (View.CurrentRow + 2 * View.LastScreenRow > Store.LastRow)
            MutableView.CurrentRow = View.CaretScreenRow;
        ed.Platform().Send(WM_KEYDOWN, VK_NEXT, 1);
    });
}

// Arg: 1 with colours, 0 plain black.
BENCHMARK(BM_QtFullRepaint)->Arg(1)->Arg(0)->UseManualTime()->MinTime(1.0);
BENCHMARK(BM_QtPageDown)->Arg(1)->UseManualTime()->MinTime(1.0);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Editor.reset();
    return 0;
}

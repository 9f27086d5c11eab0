// One NC utility pass over a generated program of a million rows, beside a small awk
// program doing the same job on the same file. The counters give both times and their
// ratio (ours / awk), and how much the resident memory grew during the pass.
//
//   bench_nc [--benchmark_filter=...]     VANTOR_BENCH_ROWS=n changes the file's length
#include "support/bench_support.h"

#include "app/app.h"
#include "nc/nc_grammar.h"
#include "nc/nc_utilities.h"
#include "nc/nc_values.h"
#include "platform/headless/headless_platform.h"
#include "store/line_store.h"
#include "store/store_internal.h"
#include "view/view.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace vantor;

namespace {

int BenchRows() {
    const char *rows = std::getenv("VANTOR_BENCH_ROWS");
    return rows ? std::atoi(rows) : 1000000;
}

// A milling program: numbered blocks with a few axis words, now and then a comment.
void WriteProgram(const std::string &path, int rows) {
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int i = 0; i < rows; ++i) {
        double x = (i % 2000) * 0.125 - 100.0, y = (i % 777) * 0.3125, z = -(i % 13) * 0.05;
        char text[128];
        if (i % 50 == 0)
            std::snprintf(text, sizeof text, "N%d (PASS %d X%.1f)\n", i + 1, i / 50, x);
        else
            std::snprintf(text, sizeof text, "N%d G01 X%.4f Y%.4f Z%.3f F%d\n", i + 1, x, y, z,
                          200 + i % 300);
        out << text;
    }
}

long ResidentKb() {
    long pages = 0, resident = 0;
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The editor on the headless platform, started on the generated program in a scratch home.
struct Editor {
    HeadlessPlatform ui;
    std::string home, program, previousDir;
    std::unique_ptr<bench::EditorFilesIn> files;

    Editor() {
        char scratch[] = "/tmp/vantor_bench_nc_XXXXXX";
        home = mkdtemp(scratch);
        files = std::make_unique<bench::EditorFilesIn>(home);
        program = home + "/big.nc";
        WriteProgram(program, BenchRows());
        previousDir = fs::current_path().string();
        fs::current_path(home);
        SetPlatform(&ui);
        ResetAllState();
        StartEditor({program});
    }
    ~Editor() {
        CloseStore();
        RemoveWorkFiles();
        fs::current_path(previousDir);
        fs::remove_all(home);
    }
    // Every pass starts from the file as loaded, so every iteration does the same work.
    void Reload() {
        CloseStore();
        LoadFile();
        MutableStore.Modified = 0;
    }
};

Editor &TheEditor() {
    static Editor editor;
    return editor;
}

double RunAwk(const std::string &program, const std::string &in, const std::string &out) {
    std::string command = "awk '" + program + "' '" + in + "' > '" + out + "'";
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        return -1.0;
    return Seconds(start);
}

template <typename Pass>
void CompareWithAwk(benchmark::State &state, Pass pass, const char *awkProgram) {
    Editor &ed = TheEditor();
    const std::string awkOut = ed.home + "/awk.out";
    double ours = 0, awk = 0;
    long growth = 0;
    for (auto _ : state) {
        ed.Reload();
        long before = ResidentKb();
        auto start = std::chrono::steady_clock::now();
        pass(ed);
        double seconds = Seconds(start);
        growth = std::max(growth, ResidentKb() - before);
        state.SetIterationTime(seconds);
        ours += seconds;
        awk += RunAwk(awkProgram, ed.program, awkOut);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = BenchRows();
    state.counters["ours_s"] = ours / n;
    state.counters["awk_s"] = awk / n;
    state.counters["ratio"] = awk > 0 ? ours / awk : 0.0;
    state.counters["rss_growth_kb"] = static_cast<double>(growth);
}

void BM_RenumberEveryRow(benchmark::State &state) {
    CompareWithAwk(
        state, [](Editor &) { RenumberRows(UtilityRowRange(), 10, 10, false, 0, 4); },
        R"({ if (match($0, /^[Nn][0-9]+/)) { n += 10; $0 = sprintf("N%04d", n) substr($0, RLENGTH + 1) } print })");
}

void BM_ShiftXEveryRow(benchmark::State &state) {
    CompareWithAwk(
        state,
        [](Editor &) {
            ValuePassOptions options;
            options.kind = ValuePassKind::Shift;
            options.amount = {15, 1, false}; // 1.5
            options.precision = 3;
            options.letters = "X";
            RunWordValuePass(UtilityRowRange(), options);
        },
        R"({ out = ""; s = $0; while (match(s, /X[-+.0-9]*/)) { out = out substr(s, 1, RSTART) sprintf("%.3f", substr(s, RSTART + 1, RLENGTH - 1) + 1.5); s = substr(s, RSTART + RLENGTH) } print out s })");
}

// What the line store alone costs for one read and one write of every row: the floor
// under both passes.
void BM_StoreReadWriteEveryRow(benchmark::State &state) {
    CompareWithAwk(
        state,
        [](Editor &) {
            for (RowIndex r = 0; r < Store.LastRow; ++r) {
                WriteRowText(r, ReadRowText(r).Text);
            }
        },
        "{ print }");
}

} // namespace

BENCHMARK(BM_StoreReadWriteEveryRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenumberEveryRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShiftXEveryRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

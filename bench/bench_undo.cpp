// Undo and redo on a generated program of 10 million lines (about 40 bytes, some CR LF):
// a one-row edit, a paste of 1000 rows and a delete of 1000 rows in the middle of the file,
// each undone and redone (the times are those of the store, without a repaint); a renumber of
// 1 million rows against its undo and redo; the resident memory over 100 000 steps; and what
// keeping the history costs a save.
//
// VANTOR_BENCH_UNDO_LINES changes the file's length (e.g. 1000000 for a quick run). The file
// is made in a temporary directory under TMPDIR (or /tmp) and deleted at the end.
#include "support/bench_support.h"

#include "nc/nc_utilities.h"
#include "store/block_buffer.h"
#include "store/line_store.h"
#include "store/store_internal.h"
#include "store/undo.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace vantor::bench {
namespace {

BenchEnvironment &Environment() {
    static BenchEnvironment env;
    return env;
}

std::int64_t Lines() {
    const char *lines = std::getenv("VANTOR_BENCH_UNDO_LINES");
    return lines ? std::atoll(lines) : 10000000;
}

const std::string &ProgramPath() {
    static const std::string path = [] {
        std::string p = Environment().Path("undo_bench.nc");
        GenerateNcFile(p, static_cast<std::uint64_t>(Lines()), 11, 10);
        return p;
    }();
    return path;
}

void LoadProgram() {
    CloseStore();
    MutableStore.CurrentFile = ProgramPath();
    FindCurrentFileDir();
    LoadFile();
    MutableStore.Modified = 0;
}

void EnsureLoaded() {
    if (!Store.FileOpen)
        LoadProgram();
}

// Edits at rows near the middle, a little apart each time.
RowIndex Middle(int iteration) { return Store.LastRow / 2 + (iteration % 50) * 97; }

// Makes the edit (not timed), then times its undo and its redo.
void UndoAndRedo(benchmark::State &state, const std::function<void(RowIndex)> &edit) {
    EnsureLoaded();
    double undo = 0, redo = 0, worstUndo = 0, worstRedo = 0;
    int i = 0;
    for (auto _ : state) {
        edit(Middle(i++));
        double start = NowSeconds();
        RowIndex a = UndoStep();
        double middle = NowSeconds();
        RowIndex b = RedoStep();
        double end = NowSeconds();
        if (a < 0 || b < 0) {
            state.SkipWithError("nothing was undone or redone");
            break;
        }
        state.SetIterationTime(middle - start);
        undo += middle - start;
        redo += end - middle;
        worstUndo = std::max(worstUndo, middle - start);
        worstRedo = std::max(worstRedo, end - middle);
    }
    const double n =
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["rows"] = Store.LastRow;
    state.counters["undo_ms"] = undo / n * 1e3;
    state.counters["redo_ms"] = redo / n * 1e3;
    state.counters["worst_undo_ms"] = worstUndo * 1e3;
    state.counters["worst_redo_ms"] = worstRedo * 1e3;
}

void BM_UndoOneRowEdit(benchmark::State &state) {
    UndoAndRedo(state, [](RowIndex row) { WriteRowText(row, "N5 G01 X1.000 Y2.000 (typed)"); });
}

void BM_UndoPaste1000Rows(benchmark::State &state) {
    EnsureLoaded();
    CopyRowsToCutFile(1000, 1000);
    UndoAndRedo(state, [](RowIndex row) {
        UndoStepScope step;
        InsertBlankRows(row, 1000);
        PasteRowsFromCutFile(row, 1000, 1999);
    });
}

void BM_UndoDelete1000Rows(benchmark::State &state) {
    UndoAndRedo(state, [](RowIndex row) { DeleteRows(row, 1000); });
}

// A renumber of 1 million rows from the middle of the file, then its undo and redo.
void BM_UndoRenumberMillionRows(benchmark::State &state) {
    double renumber = 0, undo = 0, redo = 0;
    for (auto _ : state) {
        LoadProgram();
        RowIndex first = Store.LastRow / 2;
        RowRange range{first, std::min<RowIndex>(Store.LastRow, first + 1000000)};
        double start = NowSeconds();
        RenumberRows(range, 10, 10, true, 0, 5);
        double renumbered = NowSeconds();
        UndoStep();
        double undone = NowSeconds();
        RedoStep();
        double redone = NowSeconds();
        state.SetIterationTime(undone - renumbered);
        renumber += renumbered - start;
        undo += undone - renumbered;
        redo += redone - undone;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["renumber_s"] = renumber / n;
    state.counters["undo_s"] = undo / n;
    state.counters["redo_s"] = redo / n;
    state.counters["undo_vs_renumber"] = undo / renumber;
    CloseStore();
}

// 100 000 steps of typing on random rows, with an inserted and a deleted row every 50th,
// then 1000 of them undone and redone: how far the resident memory grows above its start.
void BM_HundredThousandSteps(benchmark::State &state) {
    for (auto _ : state) {
        LoadProgram();
        // One step first: the history's buffers are in use from then on.
        WriteRowText(0, "N1");
        UndoStep();
        RedoStep();
        long start = CurrentRssKb();
        ResetPeakRss();
        std::uint64_t seed = 3;
        double began = NowSeconds();
        for (int i = 0; i < 100000; ++i) {
            RowIndex row =
                static_cast<RowIndex>(NextRandom(seed) % static_cast<std::uint64_t>(Store.LastRow));
            if (i % 50 == 10) {
                InsertBlankRows(row, 1);
            } else if (i % 50 == 35) {
                DeleteRows(row, 1);
            } else {
                WriteRowText(row, "N1234 G01 X1.000 Y2.000 Z-0.500 F300");
            }
        }
        double stepped = NowSeconds();
        for (int i = 0; i < 1000; ++i)
            UndoStep();
        for (int i = 0; i < 1000; ++i)
            RedoStep();
        state.SetIterationTime(stepped - began);
        state.counters["peak_growth_kb"] = static_cast<double>(PeakRssKb() - start);
        state.counters["start_rss_kb"] = static_cast<double>(start);
        state.counters["history_mb"] =
            static_cast<double>(std::filesystem::file_size(Undo.HistoryPath)) / 1e6;
        state.counters["undo_redo_2000_s"] = NowSeconds() - stepped;
    }
    CloseStore();
}

// A save of one changed row and the reload after it, with the history kept over the reload
// (the index before the save goes into the history) and without; then the undo over the
// save, which builds the index of the file as it was before it.
void BM_SaveKeepingTheHistory(benchmark::State &state) {
    double save = 0, keep = 0, plain = 0, undo = 0;
    for (auto _ : state) {
        for (bool keepHistory : {false, true}) {
            LoadProgram();
            WriteRowText(Store.LastRow / 2, "N5 G00 X0 Y0 (changed)");
            MutableStore.Modified = 1;
            double start = NowSeconds();
            if (!SaveFile().ok()) {
                state.SkipWithError("save failed");
                return;
            }
            double saved = NowSeconds();
            if (keepHistory)
                KeepUndoHistoryOverReload();
            CloseStore();
            LoadFile();
            double reloaded = NowSeconds();
            (keepHistory ? keep : plain) += reloaded - saved;
            if (keepHistory) {
                save += saved - start;
                UndoStep();
                undo += NowSeconds() - reloaded;
                state.SetIterationTime(reloaded - saved);
            }
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["save_s"] = save / n;
    state.counters["reload_keeping_history_s"] = keep / n;
    state.counters["reload_s"] = plain / n;
    state.counters["undo_over_the_save_s"] = undo / n;
    CloseStore();
}

BENCHMARK(BM_UndoOneRowEdit)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoPaste1000Rows)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoDelete1000Rows)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRenumberMillionRows)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredThousandSteps)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveKeepingTheHistory)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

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

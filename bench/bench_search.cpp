// Find and Replace All on big generated NC programs beside the standard tools doing the same
// job on the same file:
//   - Find of a text that occurs nowhere (its first character, X, is on every row) over 10
//     million lines against `grep -c -F -i` (and plain `grep -c -F`); aim: ratio <= 1.
//   - Find of a regular expression that matches nowhere (X and four digits before the point;
//     X is on every row) over the same file against `grep -c -E`; aim: ratio <= 1. Ours both
//     with letters folded (the default) and with "Match case".
//   - One ReadRowText of every row of the same file: the floor under Find.
//   - Replace All of X by U (one match on every row) over 1 million lines against
//     `sed 's/[Xx]/U/g'` writing a new file; aim: ratio <= 2. The second counter adds the
//     Save that writes our new file.
//   - A renumber of every row right after that Replace All (every row a changed row), against
//     the same renumber of the unchanged program.
// The program has LF line ends only, so that the saved file can be compared with sed's.
// Counters: our best seconds, the tool's best, their ratio, and how much resident memory grew.
//
//   bench_search [--benchmark_filter=...]
//   VANTOR_BENCH_FIND_ROWS=n, VANTOR_BENCH_REPLACE_ROWS=n change the files' lengths.
#include "support/bench_support.h"

#include "app/app.h"
#include "nc/nc_utilities.h"
#include "search/search.h"
#include "search/search_internal.h"
#include "store/line_store.h"
#include "store/store_internal.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

namespace vantor::bench {
namespace {

std::int64_t RowsFromEnvironment(const char *name, std::int64_t fallback) {
    const char *value = std::getenv(name);
    return value ? std::atoll(value) : fallback;
}

BenchEnvironment &Environment() {
    static BenchEnvironment env;
    return env;
}

std::string ProgramPath(std::int64_t lines) {
    std::string path = Environment().Path("nc_" + std::to_string(lines) + ".nc");
    static std::map<std::int64_t, bool> made;
    if (!made[lines]) {
        GenerateNcFile(path, static_cast<std::uint64_t>(lines), 3, 0);
        made[lines] = true;
    }
    return path;
}

// The program loaded afresh, the caret on row 0.
void Load(const std::string &path) {
    CloseStore();
    MutableStore.CurrentFile = path;
    FindCurrentFileDir();
    LoadFile();
    MutableStore.Modified = 0;
    MutableView.CurrentRow = 0;
    MutableView.CaretScreenRow = 0;
    MutableView.CaretColumn = 0;
}

// The machine is shared: the best of a few runs is the figure least disturbed by others.
double Best(const std::string &command) {
    double best = TimeCommand(command);
    for (int i = 0; i < 4; ++i)
        best = std::min(best, TimeCommand(command));
    return best;
}

void BM_FindAbsentText(benchmark::State &state) {
    const std::string path = ProgramPath(RowsFromEnvironment("VANTOR_BENCH_FIND_ROWS", 10000000));
    const std::string text = "X999.9999"; // values stay within +-200
    Load(path);
    const double grepFolded = Best("grep -c -F -i '" + text + "' " + path);
    const double grepPlain = Best("grep -c -F '" + text + "' " + path);
    double ours = 1e9;
    long growth = 0;
    for (auto _ : state) {
        Environment().ui.ExpectMessageBox(IDOK, " not found.");
        long before = CurrentRssKb();
        double start = NowSeconds();
        FindText(kMainWindow, text.c_str(), 1);
        double took = NowSeconds() - start;
        growth = std::max(growth, CurrentRssKb() - before);
        state.SetIterationTime(took);
        ours = std::min(ours, took);
    }
    state.counters["rows"] = Store.LastRow;
    state.counters["ours_s"] = ours;
    state.counters["grep_i_s"] = grepFolded;
    state.counters["grep_s"] = grepPlain;
    state.counters["ratio"] = ours / grepFolded;
    state.counters["ratio_plain"] = ours / grepPlain;
    state.counters["rss_growth_kb"] = static_cast<double>(growth);
}

void BM_FindAbsentRegularExpression(benchmark::State &state) {
    const std::string path = ProgramPath(RowsFromEnvironment("VANTOR_BENCH_FIND_ROWS", 10000000));
    const std::string pattern = "X-?[0-9]{4,}\\."; // values stay within +-200
    Load(path);
    const double grep = Best("grep -c -E '" + pattern + "' " + path);
    double folded = 1e9, cased = 1e9, first = -1;
    long growth = 0;
    MutableSearch.RegularExpression = 1;
    for (auto _ : state) {
        for (std::int16_t matchCase : {0, 1}) {
            MutableSearch.MatchCase = matchCase;
            Environment().ui.ExpectMessageBox(IDOK, " not found.");
            long before = CurrentRssKb();
            double start = NowSeconds();
            FindText(kMainWindow, pattern.c_str(), 1);
            double took = NowSeconds() - start;
            if (first < 0)
                first = took; // with the one look at the file's encoding after its load
            growth = std::max(growth, CurrentRssKb() - before);
            if (matchCase) {
                state.SetIterationTime(took);
                cased = std::min(cased, took);
            } else {
                folded = std::min(folded, took);
            }
        }
    }
    MutableSearch.RegularExpression = 0;
    MutableSearch.MatchCase = 0;
    state.counters["rows"] = Store.LastRow;
    state.counters["ours_s"] = folded;
    state.counters["ours_case_s"] = cased;
    state.counters["first_s"] = first;
    state.counters["grep_E_s"] = grep;
    state.counters["ratio"] = folded / grep;
    state.counters["ratio_case"] = cased / grep;
    state.counters["rss_growth_kb"] = static_cast<double>(growth);
}

void BM_ReplaceAllEveryRow(benchmark::State &state) {
    const std::string path = ProgramPath(RowsFromEnvironment("VANTOR_BENCH_REPLACE_ROWS", 1000000));
    const std::string copy = Environment().Path("replaced.nc");
    const std::string sedOut = Environment().Path("sed.out");
    const double sed = Best("{ sed 's/[Xx]/U/g' " + path + " > " + sedOut + "; }");
    double ours = 1e9, withSave = 1e9;
    long growth = 0;
    for (auto _ : state) {
        // Each pass starts from the program as generated (Save writes over the copy).
        if (std::system(("cp " + path + " " + copy).c_str()) != 0) {
            state.SkipWithError("cannot copy the program");
            return;
        }
        Load(copy);
        Environment().ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
        MutableSearch.SearchAction = kActionReplaceAll;
        long before = CurrentRssKb();
        double start = NowSeconds();
        FindReplace(kMainWindow, "x", "U", 0);
        double replaced = NowSeconds() - start;
        SaveFile();
        double saved = NowSeconds() - start;
        growth = std::max(growth, CurrentRssKb() - before);
        state.SetIterationTime(replaced);
        ours = std::min(ours, replaced);
        withSave = std::min(withSave, saved);
        if (std::system(("cmp -s " + copy + " " + sedOut).c_str()) != 0) {
            state.SkipWithError("the saved file differs from sed's");
            return;
        }
    }
    state.counters["rows"] = Store.LastRow;
    state.counters["ours_s"] = ours;
    state.counters["with_save_s"] = withSave;
    state.counters["sed_s"] = sed;
    state.counters["ratio"] = ours / sed;
    state.counters["ratio_with_save"] = withSave / sed;
    state.counters["rss_growth_kb"] = static_cast<double>(growth);
}

// What the line store alone costs for one ReadRowText of every row: the floor under Find.
void BM_StoreReadEveryRow(benchmark::State &state) {
    const std::string path = ProgramPath(RowsFromEnvironment("VANTOR_BENCH_FIND_ROWS", 10000000));
    Load(path);
    double best = 1e9;
    for (auto _ : state) {
        double start = NowSeconds();
        for (RowIndex r = 0; r <= Store.LastRow; ++r)
            benchmark::DoNotOptimize(ReadRowText(r).Type);
        double took = NowSeconds() - start;
        state.SetIterationTime(took);
        best = std::min(best, took);
    }
    state.counters["rows"] = Store.LastRow;
    state.counters["ours_s"] = best;
}

} // namespace

void BM_RenumberAfterReplaceAll(benchmark::State &state) {
    const std::string path = ProgramPath(RowsFromEnvironment("VANTOR_BENCH_REPLACE_ROWS", 1000000));
    double changed = 1e9, unchanged = 1e9;
    for (auto _ : state) {
        Load(path);
        double start = NowSeconds();
        RenumberRows(UtilityRowRange(), 10, 10, false, 0, 4);
        unchanged = std::min(unchanged, NowSeconds() - start);
        Load(path);
        Environment().ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
        MutableSearch.SearchAction = kActionReplaceAll;
        FindReplace(kMainWindow, "x", "U", 0);
        start = NowSeconds();
        RenumberRows(UtilityRowRange(), 10, 10, false, 0, 4);
        double took = NowSeconds() - start;
        state.SetIterationTime(took);
        changed = std::min(changed, took);
        MutableStore.Modified = 0; // nothing is saved
    }
    state.counters["rows"] = Store.LastRow;
    state.counters["after_replace_s"] = changed;
    state.counters["unchanged_s"] = unchanged;
    state.counters["ratio"] = changed / unchanged;
}

BENCHMARK(BM_StoreReadEveryRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FindAbsentText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FindAbsentRegularExpression)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReplaceAllEveryRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RenumberAfterReplaceAll)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace vantor::bench

BENCHMARK_MAIN();

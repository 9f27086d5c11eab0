// The store as a user meets it: the whole editor on the headless platform, started afresh on
// a generated NC program of about 40 bytes a line (some CR LF), each figure beside its peer.
//
//   BM_FirstStart      a start of the editor on the file, no work files left from before,
//                      against `wc -l`; the exit after it (work files deleted) is exit_s
//   BM_MillionWrites   1 million WriteRowText calls at random rows, then Save, against the same
//                      in row order (an NC pass's way) then Save
//   BM_SaveEarlyRow    Save after row 3 changed to a new length, against `cp` + `sync`:
//                      to_disk_s until the new file takes the old one's place, idle_s until
//                      the command returns and the editor takes input again
//   BM_Renumber        a renumber of every row, per million rows (linear: the same at
//                      every size)
//   BM_HugeProgram     the first start, the save and the renumber at 100 million lines
//
// Each figure is the median of three runs. VANTOR_BENCH_MAX_LINES leaves out the larger
// sizes. BM_HugeProgram runs only with VANTOR_BENCH_HUGE=1: its file (about 4.4 GB, made by
// gen_nc_file) needs that much free disk and is deleted afterwards. The files are made in a
// directory under TMPDIR (or /tmp).
#include "support/bench_support.h"

#include "app/app.h"
#include "nc/nc_utilities.h"
#include "platform/headless/headless_platform.h"
#include "resources/resources.h"
#include "store/file_io.h"
#include "store/line_store.h"
#include "store/store_internal.h"
#include "view/view.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace vantor::bench {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kHugeLines = 100000000;

bool HugeWanted() {
    const char *huge = std::getenv("VANTOR_BENCH_HUGE");
    return huge && *huge && *huge != '0';
}

bool SizeWanted(benchmark::State &state) {
    const char *max = std::getenv("VANTOR_BENCH_MAX_LINES");
    if (max && state.range(0) > std::atoll(max)) {
        state.SkipWithError("left out by VANTOR_BENCH_MAX_LINES");
        return false;
    }
    if (state.range(0) >= kHugeLines && !HugeWanted()) {
        state.SkipWithError("100 million lines only with VANTOR_BENCH_HUGE=1");
        return false;
    }
    return true;
}

// Notes when the saved file takes the place of the old one.
class RenameClock : public FileIo {
  public:
    int Rename(const std::string &from, const std::string &to) override {
        int result = FileIo::Rename(from, to);
        renamedAt = NowSeconds();
        return result;
    }
    int RenameAt(int dir, const std::string &from, const std::string &to) override {
        int result = FileIo::RenameAt(dir, from, to);
        renamedAt = NowSeconds();
        return result;
    }
    double renamedAt = 0;
};

// One directory for the programs (kept over the runs) and a home for each start.
class Workspace {
  public:
    Workspace() {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/vantor-bench-editor-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            std::abort();
        dir = name.data();
        previousDir = fs::current_path().string();
    }
    ~Workspace() {
        Stop();
        std::error_code ignored;
        fs::current_path(previousDir, ignored);
        fs::remove_all(dir, ignored);
    }

    // The program of `lines` lines, made once (the huge one by gen_nc_file).
    std::string Program(std::int64_t lines) {
        std::string path = dir + "/nc_" + std::to_string(lines) + ".nc";
        if (!made[lines]) {
#ifdef VANTOR_GEN_NC_FILE
            if (lines >= kHugeLines) {
                std::string command = std::string(VANTOR_GEN_NC_FILE) + " " + path + " " +
                                      std::to_string(lines) + " 7 10";
                if (TimeCommand(command) < 0 || !fs::exists(path))
                    std::abort();
            } else
#endif
                GenerateNcFile(path, static_cast<std::uint64_t>(lines), 7, 10);
            made[lines] = true;
        }
        return path;
    }
    void DropProgram(std::int64_t lines) {
        std::error_code ignored;
        fs::remove(dir + "/nc_" + std::to_string(lines) + ".nc", ignored);
        made[lines] = false;
    }

    // Starts the editor on the program in a fresh home; returns the seconds it took.
    double Start(const std::string &program) {
        Stop();
        home = dir + "/home";
        fs::create_directories(home);
        fs::current_path(home);
        files = std::make_unique<EditorFilesIn>(home);
        ui = std::make_unique<HeadlessPlatform>(1280, 800);
        ResetAllState();
        SetPlatform(ui.get());
        double start = NowSeconds();
        StartEditor({program});
        return NowSeconds() - start;
    }
    // Leaves the editor without questions; returns the seconds the exit took.
    double Stop() {
        if (!ui)
            return 0;
        double start = NowSeconds();
        MutableStore.Modified = 0;
        MutableStore.MergeBackup.Set = false;
        if (ui->WindowExists())
            ui->Send(WM_CLOSE);
        CloseStore();
        double took = NowSeconds() - start;
        SetPlatform(nullptr);
        ui.reset();
        files.reset();
        std::error_code ignored;
        fs::current_path(dir, ignored);
        fs::remove_all(home, ignored);
        return took;
    }
    // This editor's files in the work directory now (the index, the change file, ...).
    int WorkFiles() const {
        std::error_code ignored;
        int n = 0;
        for (auto it = fs::directory_iterator(Store.WorkDir, ignored);
             it != fs::directory_iterator(); ++it)
            n += it->path().filename().string().rfind(Store.InstanceTag, 0) == 0;
        return n;
    }
    LRESULT Command(int id) { return ui->Send(WM_COMMAND, static_cast<WPARAM>(id), 0); }

    std::string dir, home, previousDir;
    std::unique_ptr<HeadlessPlatform> ui;
    std::unique_ptr<EditorFilesIn> files;
    std::map<std::int64_t, bool> made;
};

Workspace &Space() {
    static Workspace space;
    return space;
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The peers run as often as we do, with the page cache warm for both.
double MedianOfCommand(const std::string &command, int runs, const std::string &after = "") {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(TimeCommand(command));
        if (!after.empty())
            TimeCommand(after);
    }
    return Median(times);
}

using Counters = std::map<std::string, double>;

void Report(benchmark::State &state, const Counters &counters, const std::string &prefix = "") {
    for (const auto &[name, value] : counters)
        state.counters[prefix + name] = value;
}

// Starts of the editor on the program, each with no work files left from before.
Counters FirstStarts(const std::string &program, int runs) {
    Workspace &w = Space();
    double wc = MedianOfCommand("wc -l " + program, 3);
    std::vector<double> starts, exits;
    int files = 0;
    for (int i = 0; i < runs; ++i) {
        starts.push_back(w.Start(program));
        files = w.WorkFiles();
        exits.push_back(w.Stop());
    }
    return {{"start_s", Median(starts)},
            {"wc_l_s", wc},
            {"vs_wc_l", Median(starts) / wc},
            {"exit_s", Median(exits)},
            {"work_files", files}};
}

// Writes `calls` rows, in row order with an even stride or at random rows; returns seconds.
double WriteRows(int calls, bool random) {
    std::uint64_t seed = 5;
    double stride = static_cast<double>(Store.LastRow) / calls;
    double start = NowSeconds();
    for (int i = 0; i < calls; ++i) {
        RowIndex row = random ? static_cast<RowIndex>(NextRandom(seed) %
                                                      static_cast<std::uint64_t>(Store.LastRow))
                              : static_cast<RowIndex>(i * stride);
        WriteRowText(row, "N1234 G01 X1.000 Y2.000 Z-0.500 F300");
    }
    MutableStore.Modified = 1;
    return NowSeconds() - start;
}

double TimedSave(Workspace &w) {
    double start = NowSeconds();
    w.Command(IDM_SAVE);
    return NowSeconds() - start;
}

Counters MillionWrites(const std::string &program, int runs) {
    Workspace &w = Space();
    const int calls = 1000000;
    std::vector<double> writeInOrder, writeScattered, saveInOrder, saveScattered;
    for (int i = 0; i < runs; ++i) {
        w.Start(program);
        writeInOrder.push_back(WriteRows(calls, false));
        saveInOrder.push_back(TimedSave(w));
        w.Start(program);
        writeScattered.push_back(WriteRows(calls, true));
        saveScattered.push_back(TimedSave(w));
        w.Stop();
    }
    return {{"write_in_order_s", Median(writeInOrder)},
            {"write_scattered_s", Median(writeScattered)},
            {"write_ratio", Median(writeScattered) / Median(writeInOrder)},
            {"save_in_order_s", Median(saveInOrder)},
            {"save_scattered_s", Median(saveScattered)},
            {"save_ratio", Median(saveScattered) / Median(saveInOrder)}};
}

// Saves of the program with row 3 of a new length (every byte after it moves) and one row in
// the middle changed.
Counters SavesOfEarlyRow(const std::string &program, int runs) {
    Workspace &w = Space();
    std::string copy = program + ".cp";
    RenameClock clock;
    std::vector<double> toDisk, idle, cpSyncs;
    w.Start(program);
    for (int i = 0; i < runs; ++i) {
        // The peer runs just before each save, so that both meet the disk and the page
        // cache as they are then (a save of 4 GB leaves much to write behind it).
        cpSyncs.push_back(TimeCommand("cp " + program + " " + copy + " && sync " + copy));
        TimeCommand("rm -f " + copy);
        WriteRowText(2, ("N30 G00 X0 Y0 (changed " + std::string(i + 1, '*') + ")"));
        WriteRowText(Store.LastRow / 2, "N5 G01 X1 Y1 (middle)");
        MutableStore.Modified = 1;
        SetFileIo(&clock);
        double start = NowSeconds();
        w.Command(IDM_SAVE);
        double end = NowSeconds();
        SetFileIo(nullptr);
        if (Store.Modified)
            return {{"save_failed", 1}};
        toDisk.push_back(clock.renamedAt - start);
        idle.push_back(end - start);
    }
    w.Stop();
    double cpSync = Median(cpSyncs);
    return {{"to_disk_s", Median(toDisk)},
            {"idle_s", Median(idle)},
            {"cp_sync_s", cpSync},
            {"to_disk_vs_cp_sync", Median(toDisk) / cpSync},
            {"idle_vs_cp_sync", Median(idle) / cpSync},
            {"idle_vs_to_disk", Median(idle) / Median(toDisk)}};
}

Counters Renumbers(const std::string &program, std::int64_t lines, int runs) {
    Workspace &w = Space();
    std::vector<double> passes, user, system;
    for (int i = 0; i < runs; ++i) {
        w.Start(program);
        double start = NowSeconds();
        CpuTimes before = ProcessCpu();
        RenumberRows(UtilityRowRange(), 10, 10, false, 0, 4);
        passes.push_back(NowSeconds() - start);
        CpuTimes after = ProcessCpu();
        user.push_back(after.user - before.user);
        system.push_back(after.system - before.system);
        w.Stop();
    }
    // The CPU beside the time, ours and the kernel's: what a pass waits for beyond them is
    // the kernel writing back.
    double perMillion = 1e6 / static_cast<double>(lines);
    return {{"pass_s", Median(passes)},
            {"s_per_million_rows", Median(passes) * perMillion},
            {"user_s_per_million_rows", Median(user) * perMillion},
            {"system_s_per_million_rows", Median(system) * perMillion}};
}

// Each benchmark body runs its own runs (medians of three) once.
void BM_FirstStart(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    for (auto _ : state)
        Report(state, FirstStarts(Space().Program(state.range(0)), 3));
}

void BM_MillionWrites(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    for (auto _ : state)
        Report(state, MillionWrites(Space().Program(state.range(0)), 3));
}

void BM_SaveEarlyRow(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    for (auto _ : state)
        Report(state, SavesOfEarlyRow(Space().Program(state.range(0)), 3));
}

void BM_Renumber(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    for (auto _ : state)
        Report(state, Renumbers(Space().Program(state.range(0)), state.range(0), 3));
}

// 100 million lines: the file is made once for all three and deleted after them.
void BM_HugeProgram(benchmark::State &state) {
    if (!SizeWanted(state))
        return;
    for (auto _ : state) {
        std::string program = Space().Program(state.range(0));
        Report(state, FirstStarts(program, 3), "start.");
        // Before the saves: the page cache they fill would slow the pass down.
        Report(state, Renumbers(program, state.range(0), 3), "renumber.");
        Report(state, SavesOfEarlyRow(program, 3), "save.");
        Space().DropProgram(state.range(0));
    }
}

BENCHMARK(BM_FirstStart)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MillionWrites)->Arg(10000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SaveEarlyRow)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Renumber)->Arg(1000000)->Arg(10000000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_HugeProgram)->Arg(kHugeLines)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace vantor::bench

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    vantor::bench::Space();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "tests/store/killed_store.h"

#include "store/store_internal.h"
#include "store/undo.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vantor {

namespace {

std::string RecoveringTag() {
    static int n = 0;
    return "Rcv" + std::to_string(n++ % 10);
}

} // namespace

void KilledStoreTest::TearDown() {
    EndJournal();
    StoreTest::TearDown();
}

void KilledStoreTest::RunAndDie(const StepList &steps) {
    modelPath = Path("model.txt");
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        for (const auto &step : steps) {
            step();
            RecordState();
        }
        // No destructor, no exit handler, nothing buffered written: as killed.
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's steps failed";
    std::ifstream in(modelPath, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream head(line);
        State s;
        size_t rows = 0;
        head >> s.Sequence >> rows;
        for (size_t i = 0; i < rows && std::getline(in, line); ++i)
            s.Rows.push_back(line);
        states.push_back(s);
    }
    ASSERT_FALSE(states.empty());
}

void KilledStoreTest::StartStore(const std::string &file) {
    ASSERT_TRUE(StartJournal(RecoveringTag));
    ASSERT_EQ(Store.InstanceTag, "Tst1");
    std::ofstream(Path("file.txt"), std::ios::binary | std::ios::trunc) << file;
    LoadPath(file);
}

void KilledStoreTest::JournalNow(bool sync) { ASSERT_TRUE(WriteJournalNow(sync)); }

void KilledStoreTest::SaveAndReload() {
    ASSERT_EQ(SaveFile(), Status::Ok());
    KeepUndoHistoryOverReload();
    CloseStore();
    LoadPath(Store.CurrentFile);
}

void KilledStoreTest::FlushAll() { ASSERT_TRUE(store_detail::FlushStoreBuffers()); }

void KilledStoreTest::RecordState() {
    std::vector<std::string> rows = Rows();
    std::ofstream out(modelPath, std::ios::binary | std::ios::app);
    out << Journal.Sequence << ' ' << rows.size() << '\n';
    for (const std::string &row : rows)
        out << row << '\n';
}

std::vector<std::string> KilledStoreTest::Recover(std::string *problem) {
    problem->clear();
    JournalRecord r;
    if (!ReadJournalFile(JoinPath(Store.WorkDir, JournalName("Tst1")), &r)) {
        *problem = "no journal";
        return {};
    }
    journal = r;
    // The next start: a tag of its own, the file loaded, the ended editor's rows put in.
    if (!StartJournal(RecoveringTag)) {
        *problem = "no journal of its own";
        return {};
    }
    std::string file = ReadFile(Path("file.txt"));
    if (!r.FileLoaded || !r.Modified) {
        LoadPath(file); // nothing is asked: the file is what the editor held
        return Rows();
    }
    LoadPath(r.File);
    if (!IsTheEditedFile(r, false)) {
        *problem = "the file is no longer the file the changes were made on";
        return {};
    }
    Status recovered = RecoverEditedStore(r);
    if (!recovered) {
        *problem = recovered.Reason;
        return {};
    }
    return Rows();
}

std::vector<KilledStoreTest::State>
KilledStoreTest::StatesOfTheJournal(std::uint64_t sequence) const {
    // A journal written during a step tells the rows before it or after it.
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].Sequence == sequence)
            return std::vector<State>(states.begin() +
                                          static_cast<std::ptrdiff_t>(i == 0 ? 0 : i - 1),
                                      states.begin() + static_cast<std::ptrdiff_t>(i + 1));
    return {states.back()};
}

std::vector<std::string> KilledStoreTest::ExpectRecoveredTheJournalsState() {
    std::string problem;
    std::vector<std::string> rows = Recover(&problem);
    EXPECT_EQ(problem, "");
    if (!problem.empty())
        return rows;
    std::vector<State> allowed = StatesOfTheJournal(journal.Sequence);
    bool found = false;
    for (const State &s : allowed)
        found = found || s.Rows == rows;
    if (found)
        return rows;
    // The rows that differ from the journal's state, a few of them.
    const std::vector<std::string> &want = allowed.back().Rows;
    std::string told = "journal " + std::to_string(journal.Sequence) + ", " +
                       std::to_string(rows.size()) + " rows recovered, " +
                       std::to_string(want.size()) + " recorded;";
    int shown = 0;
    for (size_t i = 0; i < std::max(rows.size(), want.size()) && shown < 6; ++i) {
        std::string got = i < rows.size() ? rows[i] : "(none)";
        std::string was = i < want.size() ? want[i] : "(none)";
        if (got != was && ++shown)
            told += " row " + std::to_string(i) + " [" + got + "] not [" + was + "]";
    }
    ADD_FAILURE() << told;
    return rows;
}

} // namespace vantor

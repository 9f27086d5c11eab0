// A store run in a child process that ends at a chosen step without any clean-up (as after
// SIGKILL), and the next start's recovery from the journal and work files it left.
#pragma once

#include "tests/store/store_fixture.h"

#include "store/journal.h"
#include "store/recovery.h"

#include <functional>
#include <string>
#include <vector>

namespace vantor {

class KilledStoreTest : public StoreTest {
  protected:
    using StepList = std::vector<std::function<void()>>;
    // What the store held after a step, and the journal on disk then.
    struct State {
        std::uint64_t Sequence = 0;
        std::vector<std::string> Rows;
    };

    void TearDown() override;

    // Runs the steps in a child process on this store and ends it there (no clean-up): each
    // step's rows and journal sequence are kept for the check.
    void RunAndDie(const StepList &steps);
    void RunAndDie(const std::function<void()> &body) { RunAndDie(StepList{body}); }

    // ---- inside the child ------------------------------------------------------------
    // The journal claims this store's tag, and the file is loaded.
    void StartStore(const std::string &file);
    // The idle write of the journal (sync: flushed to disk with the files it names).
    void JournalNow(bool sync = false);
    // Save and the reload that keeps the undo history, as the editor does.
    void SaveAndReload();
    // Everything buffered reaches the work files (a read of many entries does so).
    void FlushAll();
    // Adds the rows as they are now to the states (each step's end adds one by itself).
    void RecordState();

    // ---- after the child died --------------------------------------------------------
    // The rows the next start gives back; empty with *problem set when it gives none back.
    // With nothing unsaved in the journal, the rows of the file on disk.
    std::vector<std::string> Recover(std::string *problem);
    // The state the journal of that sequence recorded: the rows before and after the step
    // that wrote it.
    std::vector<State> StatesOfTheJournal(std::uint64_t sequence) const;
    // The recovered rows are the state the last journal recorded; returns them.
    std::vector<std::string> ExpectRecoveredTheJournalsState();

    std::vector<State> states;
    std::string modelPath;
    JournalRecord journal; // the ended editor's, as Recover found it
};

} // namespace vantor

// Undo and redo of every edit, kept on disk in the history file beside the change file
// (format: store/FORMATS.md). The store records what each row operation does to the index
// (the entries before and after, rows inserted, rows deleted with their entries), so every
// edit path that goes through the row operations gets undo without doing anything.
//
// Steps. What the user sees as one action is one step. Every row operation that runs outside
// a step is a step of its own (a row typed and written back, one Enter, one join). A command
// that makes several row operations wraps them, so that Ctrl+Z takes them back together:
//
//     void CommandReplaceAll(...) {
//         UndoStepScope step;          // or BeginUndoStep() ... EndUndoStep()
//         for (...) { RowText r = ReadRowText(row); ...; WriteRowText(row, text); }
//     }
//
// Steps nest: only the outermost pair makes a step, so a macro run can wrap the commands it
// plays, each of which wraps its own rows. A step in which nothing changed leaves no trace
// (and keeps the redo steps). The first change of a new step drops the redo steps. Undo or
// redo inside an open step first closes what the step did so far as a step of its own.
//
// The history lives from a load until Open, Close or Exit; a save or a merge keeps it (the
// app calls KeepUndoHistoryOverReload before it reloads the saved file). Modified follows
// the history: 0 exactly at the state that is in the file on disk.
#pragma once

#include "base/owned_state.h"
#include "store/line_store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

struct UndoGeneration {
    // The loaded file of this generation, kept open while another one is loaded: the rows
    // of earlier states point into it.
    int Fd = -1;
    bool LfOnly = true;
    FileIdentity Identity; // the file as it was loaded
    // Offset of the first 'G' item that names it (0 for the first): the history before that
    // offset does not need it.
    std::uint64_t Since = 0;
};

struct UndoState {
    std::string HistoryPath; // InstanceTag + "undo.his" in WorkDir
    int HistoryFd = -1;
    bool Active = false; // a history is kept for the loaded file
    // Offsets in the history file: the state shown is the one after the item that ends at
    // Position; items from Position to End are redo steps (or the step being recorded).
    std::uint64_t Position = 0;
    std::uint64_t End = 0;
    std::uint64_t SavedPosition = 0; // kNoSavedPosition when no state of the history is on disk
    int Depth = 0;                   // nesting of BeginUndoStep
    bool StepOpen = false;           // the open step has changed something
    std::uint64_t StepStart = 0;
    RowIndex StepFirstRow = -1;
    int QuietChanges = 0;
    bool SavedAtStepEnd = false; // a save inside the open step with nothing changed after it
    bool Applying = false;       // undoing or redoing: the row operations are not recorded
    bool Loading = false;
    std::uint32_t Generation = 0; // index into Generations of the loaded file's generation
    std::vector<UndoGeneration> Generations;
    // A save or merge is between its old index and the reload of the file.
    bool ReloadPending = false;
    bool ReloadIsMerge = false;
    std::uint64_t GenerationItem = 0; // start of the 'G' item being written
};

constexpr std::uint64_t kNoSavedPosition = ~std::uint64_t{0};

namespace store_detail {
struct UndoOwner; // defined in undo.cpp alone
}
template <> UndoState OwnedState<UndoState, store_detail::UndoOwner>::state_;
// Read-only outside undo.cpp, in the store too: the other sources go through the functions
// below.
inline constexpr const UndoState &Undo = OwnedState<UndoState, store_detail::UndoOwner>::State;

void BeginUndoStep();
void EndUndoStep();
// BeginUndoStep for the lifetime of a scope.
struct UndoStepScope {
    UndoStepScope() { BeginUndoStep(); }
    ~UndoStepScope() { EndUndoStep(); }
    UndoStepScope(const UndoStepScope &) = delete;
    UndoStepScope &operator=(const UndoStepScope &) = delete;
};

bool CanUndo();
bool CanRedo();
// Take back the last step, or do the next undone one again. Each returns the first row the
// step changed (for the caret), or -1 when there was nothing to do or it failed. Modified
// follows. The pending row is the caller's: it writes it back first. With `column`, the
// first column of that row whose text the step changed goes there (for the caret).
RowIndex UndoStep(int *column = nullptr);
RowIndex RedoStep(int *column = nullptr);

// Called after a successful save, before the store is closed and the saved file loaded
// again: the history goes on over the reload (Ctrl+Z after Ctrl+S still undoes, Ctrl+Y
// still redoes). The file as it was before the save stays open for the rows of the states
// before it, and of the redo steps, which go on in those rows.
void KeepUndoHistoryOverReload();

// Loading and closing (the store calls these; the app does not).
void BeginMergeGeneration(RowIndex row);
void StartOrContinueUndoHistory(bool loaded);
void EndUndoHistory();
void ResetUndoState();
// A load begins: its row operations are not recorded as steps.
void BeginUndoLoading();
// No state of the history is the file on disk any more (recovered edits are unsaved).
void ForgetSavedUndoState();

} // namespace vantor

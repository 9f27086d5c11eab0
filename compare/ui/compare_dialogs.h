// The compare as the user sees it: the COMPARE FILES dialog that runs the engine with live
// counters, "Files are identical", and the Compare Results screen that shows both files side
// by side, steps from difference to difference and hands the results to printing.
// Layer: stands on print/ (and the view below it) and on the compare engine.
#pragma once

#include "base/owned_state.h"
#include "compare/compare_engine.h"
#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vantor {

constexpr int kCompareIdle = 0;       // nothing compared
constexpr int kCompareDone = 1;       // a compare has run: the results are to be shown
constexpr int kCompareIdentical = 99; // both files were found identical: no results

struct CompareUiState {
    std::string File1Path; // the edited program: its working copy when it has unsaved edits
    std::string File2Path; // the other file
    std::string File1Name, File2Name; // the names the results screen shows
    int CompareState = kCompareIdle;
    bool PrintResults = false; // the user asked for printing from the results screen

    // COMPARE FILES
    int LookAhead = kDefaultLookAhead;
    bool FewestChanges = true;  // "Fewest changes"; off, the look-ahead pairs the lines
    bool Running = false;       // the engine runs inside the dialog's Compare
    bool StopRequested = false; // Stop while it runs
    std::int64_t ShownCounters[4] = {-1, -1, -1, -1}; // Matches, Mods, Inserts, Deletes
    // Waiting window messages are let through at most this often while the engine runs.
    int MessagePassMs = 5;

    // Compare Results
    RecordIndex SelectedRecord = 0;
    int SelectedScreenRow = 0;
    int PageRows = 1; // index of the pane's last row
    int PaneColumns = 1;
    int TextColumns = 0; // the width of each file's text in a row
    std::int32_t ScrollMax = 0;
    double ScrollScale = 1.0;
    int CellWidth = 8, CellHeight = 16;
    int NumberColumns = 1; // the width of a line number
    int FirstColumn = 0;   // of the lines' texts, the first one shown (scrolled sideways)
    // Whether each file's bytes are UTF-8 (its characters shown as such), else Latin-1.
    bool FileUtf8[2] = {false, false};
    // The row of file 1 that the screen showed last when it closed (the selected record's
    // line, or the line it stands before); -1 when no results were shown.
    std::int64_t LastShownRow = -1;
    // The lines of file 1 and file 2 before every kLineNumberStep-th record, as far as known.
    std::vector<std::pair<std::int64_t, std::int64_t>> LinesBefore;
    // For each of kMapBuckets stretches of the records, the kind of the first difference in
    // it, or 0.
    std::vector<char> MapBuckets;
};

constexpr RecordIndex kLineNumberStep = 4096;
constexpr int kMapBuckets = 4096;

namespace compare_ui_detail {
struct Owner;
}
template <> CompareUiState OwnedState<CompareUiState, compare_ui_detail::Owner>::state_;
// Read-only outside compare/ui: only its own sources write it (MutableCompareUi,
// compare/ui/compare_ui_internal.h).
inline constexpr const CompareUiState &CompareUi =
    OwnedState<CompareUiState, compare_ui_detail::Owner>::State;

void ResetCompareUiState();

// Runs the COMPARE FILES dialog on CompareUi.File1Path and File2Path; leaves CompareState.
int RunCompareFilesDialog();
// Runs the Compare Results screen on the engine's records.
void RunCompareResultsScreen();

// The compare of the Compare command and of the compare start: the dialog, the results
// screen when there are results, printing when the user asked for it there, and the engine's
// files closed. file1 is the edited program (or its working copy), file2 the other file;
// the names are what the results screen shows for them.
void RunCompareSession(WindowId owner, const std::string &file1, const std::string &file2,
                       const std::string &name1, const std::string &name2);

// The line numbers (from 1) of record k's lines in file 1 and file 2; 0 for a file of which
// the record carries no line.
std::pair<std::int64_t, std::int64_t> RecordLineNumbers(RecordIndex k);
// The characters of a and b outside a longest common subsequence of the two: what differs
// between the lines of an 'M' pair. differsA[i] is set for a[i], differsB[j] for b[j].
void DifferingCharacters(const std::string &a, const std::string &b, std::vector<char> &differsA,
                         std::vector<char> &differsB);
// The same over characters (the screen's: a UTF-8 character is one).
void DifferingCharacters(const std::u32string &a, const std::u32string &b,
                         std::vector<char> &differsA, std::vector<char> &differsB);
// The characters of a line of a file, one a cell: its UTF-8 characters when the file is UTF-8
// (a byte of no valid sequence is one), else one a byte (Latin-1), each wide character
// followed by kWideTail for its second cell; and a text of such cells as UTF-8.
constexpr char32_t kWideTail = 0x110000; // no character
std::u32string LineCharacters(const std::string &text, bool utf8);
std::string Utf8Text(const std::u32string &text);
// Gives each line of the report (WriteReport with the same differencesOnly; `index` its number
// from 0, the lines given in order from the start) the line numbers of its record's lines,
// before each file's half.
std::function<void(std::string &, std::int64_t index)> ReportLineNumberer(bool differencesOnly);

// ---- the results screen's moves, on CompareUi and the engine's LastRecord ----------------
RecordIndex ResultsTopRecord();
void ResultsLineUp();
void ResultsLineDown();
void ResultsPageUp();
void ResultsPageDown();
void ResultsHome();
void ResultsEnd();
// Releasing the thumb at position: its page as the pane's top, or the last page past the end.
void ResultsThumb(int position);
// SEARCH FWD (step 1) and SEARCH REV (step -1); false when there is no further difference.
bool ResultsSearch(int step);
// The scroll bar's range and position for the records and the pane.
void SetResultsScrollRange();
std::int32_t ResultsScrollPos();

} // namespace vantor

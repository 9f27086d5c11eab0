// The COMPARE FILES dialog: Fewest changes, the look-ahead and Ignore Spaces, the engine run from
// Compare with its counters shown every 500 ms, Stop; and the whole compare of one command.
#include "compare/ui/compare_dialogs.h"
#include "compare/ui/compare_ui_internal.h"

#include "platform/dialog_library.h"
#include "print/print.h"
#include "resources/compare_dialog_ids.h"
#include "store/line_store.h"
#include "view/view.h"

#include <ctime>
#include <string>

namespace vantor {

template <> CompareUiState OwnedState<CompareUiState, compare_ui_detail::Owner>::state_{};

namespace {

constexpr int kCounterTimer = 1;
constexpr int kCounterMs = 500;
constexpr int kLookAheadChars = 30;
const char *const kDefaultLookAheadText = "20";

CompareUiState &S = MutableCompareUi;

// A look-ahead from 1 to 99 written in digits; 0 for anything else.
int LookAheadValue(const std::string &text) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != text.npos)
        return 0;
    int value = std::stoi(text);
    return value >= kMinLookAhead && value <= kMaxLookAhead ? value : 0;
}

void OpenDialog(DialogView &view) {
    S.CompareState = kCompareIdle;
    S.Running = false;
    S.StopRequested = false;
    view.SetText(IDC_COMPARE_LOOK_AHEAD, kDefaultLookAheadText);
    S.LookAhead = kDefaultLookAhead;
    view.SetCheck(IDC_COMPARE_IGNORE_SPACES, true);
    S.FewestChanges = true;
    view.SetCheck(IDC_COMPARE_FEWEST, true);
    view.Enable(IDC_COMPARE_LOOK_AHEAD, false);
    for (std::int64_t &shown : S.ShownCounters)
        shown = -1;
    view.SetTimer(kCounterTimer, kCounterMs);
}

void LookAheadChanged(DialogView &view) {
    int value = LookAheadValue(FieldText(view, IDC_COMPARE_LOOK_AHEAD, kLookAheadChars));
    if (value == 0) {
        view.SetText(IDC_COMPARE_LOOK_AHEAD, kDefaultLookAheadText);
        value = kDefaultLookAhead;
    }
    S.LookAhead = value;
}

void ShowCounters(DialogView &view) {
    if (S.CompareState == kCompareIdle)
        return;
    const std::int64_t values[4] = {Compare.Matches, Compare.Mods, Compare.Inserts,
                                    Compare.Deletes};
    const int fields[4] = {IDC_COMPARE_MATCHES, IDC_COMPARE_MODS, IDC_COMPARE_INSERTS,
                           IDC_COMPARE_DELETES};
    for (int n = 0; n < 4; ++n)
        if (values[n] != S.ShownCounters[n]) {
            view.SetText(fields[n], std::to_string(values[n]));
            S.ShownCounters[n] = values[n];
        }
}

// Milliseconds of a clock that is cheap to read before every line; its few milliseconds of
// grain are fine for letting messages through.
std::int64_t CoarseMilliseconds() {
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Between lines the engine lets waiting messages through, a few milliseconds apart, so the
// counters move and Stop is heard; it stops at the first line after Stop.
CompareYield MessagePasser(DialogView &view) {
    return [&view, last = std::int64_t{-1}]() mutable {
        std::int64_t now = CoarseMilliseconds();
        if (last < 0 || now - last >= S.MessagePassMs) {
            view.PassMessages();
            last = CoarseMilliseconds();
        }
        return S.StopRequested;
    };
}

// The look-ahead is for the other method only: greyed while Fewest changes is on.
void FewestChangesClicked(DialogView &view) {
    S.FewestChanges = view.GetCheck(IDC_COMPARE_FEWEST);
    view.Enable(IDC_COMPARE_LOOK_AHEAD, !S.FewestChanges);
}

void EnableInputs(DialogView &view, bool enabled) {
    view.Enable(IDC_COMPARE_FEWEST, enabled);
    view.Enable(IDC_COMPARE_LOOK_AHEAD, enabled && !S.FewestChanges);
    view.Enable(IDC_COMPARE_IGNORE_SPACES, enabled);
    view.Enable(IDC_COMPARE_START, enabled);
}

void ShowCompareFailure() {
    std::string file = Compare.FailedFile.empty() ? "(no file named)" : Compare.FailedFile;
    Plat().MessageBox("Cannot compare " + file + ": " + Compare.FailedReason + ".", "Compare",
                      MB_OK | MB_ICONSTOP);
}

// The state the finished engine leaves: results, identical files, or nothing to show.
int StateAfterCompare(int result) {
    if (result != 0) {
        ShowCompareFailure();
        return kCompareIdle;
    }
    // A stopped compare shows what it found so far; only a finished one can call the files
    // identical.
    if (Compare.Stopped)
        return Compare.LastRecord >= 0 ? kCompareDone : kCompareIdle;
    if (FilesIdentical()) {
        Plat().MessageBox("Files are identical", "Compare",
                          MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
        return kCompareIdentical;
    }
    return kCompareDone;
}

void StartCompare(DialogView &view) {
    if (S.CompareState != kCompareIdle)
        return;
    LookAheadChanged(view);
    S.CompareState = kCompareDone;
    bool ignoreSpaces = view.GetCheck(IDC_COMPARE_IGNORE_SPACES);
    CompareFiles files =
        MakeCompareFiles(S.File1Path, S.File2Path, Store.WorkDir, Store.InstanceTag);
    EnableInputs(view, false);
    S.Running = true;
    CursorKind cursor = BeginWaitCursor();
    S.FewestChanges = view.GetCheck(IDC_COMPARE_FEWEST);
    int result = S.FewestChanges
                     ? RunFewestChanges(files, ignoreSpaces, MessagePasser(view))
                     : RunCompare(files, S.LookAhead, ignoreSpaces, MessagePasser(view));
    EndWaitCursor(cursor);
    S.Running = false;
    view.KillTimer(kCounterTimer);
    S.CompareState = StateAfterCompare(result);
    view.End(IDOK);
}

void Stop(DialogView &view) {
    if (S.Running) {
        S.StopRequested = true; // the dialog closes when the engine has finished
        return;
    }
    view.KillTimer(kCounterTimer);
    view.End(IDCANCEL);
}

LRESULT CompareFilesProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OpenDialog(view);
        return 1;
    case WM_TIMER:
        if (wParam == static_cast<WPARAM>(kCounterTimer))
            ShowCounters(view);
        return 1;
    case WM_COMMAND:
        if (LowWord(wParam) == IDC_COMPARE_LOOK_AHEAD && HighWord(wParam) == EN_CHANGE) {
            LookAheadChanged(view);
            return 1;
        }
        if (HighWord(wParam) != 0)
            return 0;
        if (LowWord(wParam) == IDC_COMPARE_FEWEST) {
            FewestChangesClicked(view);
            return 1;
        }
        if (LowWord(wParam) == IDC_COMPARE_START) {
            StartCompare(view);
            return 1;
        }
        if (LowWord(wParam) == IDC_COMPARE_STOP) {
            Stop(view);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

// The results written as the report, then printed as the user chooses in the print dialog.
void PrintResults(WindowId owner) {
    CursorKind cursor = BeginWaitCursor();
    std::int64_t lines = WriteReport(Printing.DifferencesOnly != 0);
    EndWaitCursor(cursor);
    if (lines < 0) {
        Plat().MessageBox("Cannot print compare results", "Print Error", MB_OK | MB_ICONSTOP);
        return;
    }
    NumberReportLines(ReportLineNumberer(Printing.DifferencesOnly != 0));
    CommandPrintCompareResults(owner, Compare.Files.ReportFile);
    NumberReportLines(nullptr);
}

} // namespace

void ResetCompareUiState() { MutableCompareUi = CompareUiState(); }

int RunCompareFilesDialog() {
    S.CompareState = kCompareIdle;
    RunModalView(IDD_COMPARE_FILES, CompareFilesProc);
    return S.CompareState;
}

void RunCompareSession(WindowId owner, const std::string &file1, const std::string &file2,
                       const std::string &name1, const std::string &name2) {
    S.File1Path = file1;
    S.File2Path = file2;
    S.File1Name = name1;
    S.File2Name = name2;
    S.PrintResults = false;
    S.LastShownRow = -1;
    if (RunCompareFilesDialog() == kCompareDone) {
        RunCompareResultsScreen();
        if (S.PrintResults)
            PrintResults(owner);
    }
    CloseReport();
    CloseCompareFiles();
}

} // namespace vantor

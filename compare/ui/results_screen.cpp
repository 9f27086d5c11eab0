// The Compare Results screen: the two files side by side, one result line per row with its
// marker in colour, the selected record's lines below, moving from record to record and from
// difference to difference, and the way to printing.
#include "compare/ui/compare_dialogs.h"
#include "compare/ui/compare_ui_internal.h"

#include "platform/dialog_library.h"
#include "platform/status_line.h"
#include "print/print.h"
#include "resources/compare_dialog_ids.h"

#include <algorithm>
#include <string>

namespace vantor {

namespace {

CompareUiState &S = MutableCompareUi;

constexpr int kScrollCap = 30000;
constexpr int kMarkerColumns = 6;
constexpr int kPaneTextBytes = 80;   // of each line a row shows
constexpr int kFieldTextBytes = 255; // of each line the fields below show
constexpr int kSearchRowsFromEdge = 3;
constexpr std::size_t kNameChars = 40; // of a file name over the pane

// Colours, 0x00BBGGRR.
constexpr Color kPaneText = kBlack;
constexpr Color kPaneBackground = kWhite;
constexpr Color kSelectedBackground = 0xFFE2C6;  // light blue
constexpr Color kDifferingText = 0x00FFFF;       // yellow
constexpr Color kDifferingBackground = 0x0000FF; // red

struct Marker {
    const char *text;
    Color color;
};

Marker MarkerOf(char kind) {
    switch (kind) {
    case kSame:
        return {" <==> ", 0xFF0000};
    case kModified:
        return {" MOD  ", 0x00C800};
    case kDeleted:
        return {" <INS ", 0x0000FF};
    case kInserted:
        return {" DEL> ", 0xC800C8};
    default:
        return {"      ", kPaneText};
    }
}

// Control characters (a tab) take one blank cell each.
std::string Printable(std::string text) {
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            c = ' ';
    return text;
}

std::string Fit(const std::string &text, int columns) {
    std::string fitted = text.substr(0, static_cast<std::size_t>(std::max(0, columns)));
    fitted.resize(static_cast<std::size_t>(std::max(0, columns)), ' ');
    return fitted;
}

// A long path keeps its end, where the file's name is.
std::string ShownName(const std::string &path) {
    if (path.size() <= kNameChars)
        return path;
    return "..." + path.substr(path.size() - (kNameChars - 3));
}

void PlaceTop(RecordIndex top, RecordIndex selected) {
    S.SelectedRecord = selected;
    S.SelectedScreenRow = static_cast<int>(selected - top);
}

// The selection on the same screen row below a new top, not after the last record.
void KeepScreenRow(RecordIndex top) {
    RecordIndex selected = std::min<RecordIndex>(top + S.SelectedScreenRow, Compare.LastRecord);
    PlaceTop(top, std::max(top, selected));
}

RecordIndex LastPageTop() { return std::max<RecordIndex>(0, Compare.LastRecord - S.PageRows); }

// ---- painting ---------------------------------------------------------------------------

// Blank white rows over the whole area, so that rows past the results and the margins show
// as the pane's paper.
void ClearArea(DialogView &view, int id) {
    Rect r = view.ControlRect(id);
    std::string blanks(static_cast<std::size_t>(r.right / S.CellWidth + 1), ' ');
    for (int y = 0; y < r.bottom; y += S.CellHeight)
        view.DrawText(id, 0, y, blanks, kPaneText, kPaneBackground);
}

std::string PaneRowText(RecordIndex k, const Marker &marker) {
    std::string row = Fit(RecordText(k, 1, kPaneTextBytes), S.TextColumns) + marker.text +
                      Fit(RecordText(k, 2, kPaneTextBytes), S.TextColumns);
    return Printable(row);
}

void PaintPane(DialogView &view) {
    ClearArea(view, IDC_RESULTS_PANE); // also the blank rows after LastRecord
    RecordIndex top = ResultsTopRecord();
    for (int row = 0; row <= S.PageRows && top + row <= Compare.LastRecord; ++row) {
        RecordIndex k = top + row;
        int y = row * S.CellHeight + 1;
        Color background = k == S.SelectedRecord ? kSelectedBackground : kPaneBackground;
        Marker marker = MarkerOf(GetRecord(k).Kind);
        view.DrawText(IDC_RESULTS_PANE, S.CellWidth, y, PaneRowText(k, marker), kPaneText,
                      background);
        view.DrawText(IDC_RESULTS_PANE, (S.TextColumns + 1) * S.CellWidth, y, marker.text,
                      marker.color, background);
    }
}

// The first position at which two texts differ (the length of the shorter when one is the
// start of the other).
std::size_t FirstDifference(const std::string &a, const std::string &b) {
    auto [pa, pb] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(pa - a.begin());
}

void PaintField(DialogView &view, int id, int file) {
    ClearArea(view, id);
    Rect r = view.ControlRect(id);
    std::size_t fits = static_cast<std::size_t>(std::max(1, r.right / S.CellWidth - 2));
    int y = std::max(0, (r.bottom - S.CellHeight) / 2);
    std::string text = RecordText(S.SelectedRecord, file, kFieldTextBytes);
    std::string shown = Printable(text.substr(0, fits));
    view.DrawText(id, S.CellWidth, y, Fit(shown, static_cast<int>(fits)), kPaneText,
                  kPaneBackground);
    if (file != 1 || GetRecord(S.SelectedRecord).Kind != kModified)
        return;
    std::size_t at = FirstDifference(text, RecordText(S.SelectedRecord, 2, kFieldTextBytes));
    if (at >= fits)
        return;
    std::string differing(1, at < shown.size() ? shown[at] : ' ');
    view.DrawText(id, S.CellWidth * (1 + static_cast<int>(at)), y, differing, kDifferingText,
                  kDifferingBackground);
}

void Paint(DialogView &view, int id) {
    if (id == IDC_RESULTS_PANE)
        PaintPane(view);
    else if (id == IDC_RESULTS_LEFT)
        PaintField(view, id, 1);
    else if (id == IDC_RESULTS_RIGHT)
        PaintField(view, id, 2);
}

void ShowSelection(DialogView &view) {
    view.SetScrollPos(IDC_RESULTS_SCROLL, ResultsScrollPos());
    view.Invalidate(IDC_RESULTS_PANE);
    view.Invalidate(IDC_RESULTS_LEFT);
    view.Invalidate(IDC_RESULTS_RIGHT);
}

// ---- opening, keys, buttons -----------------------------------------------------------

void OpenScreen(DialogView &view) {
    S.SelectedRecord = 0;
    S.SelectedScreenRow = 0;
    view.SetFocus(IDC_RESULTS_SCROLL);
    view.SetText(IDC_RESULTS_FILE1, ShownName(S.File1Name));
    view.SetText(IDC_RESULTS_FILE2, ShownName(S.File2Name));
    S.CellWidth = std::max(1, Plat().FontCellWidth());
    S.CellHeight = std::max(1, Plat().FontCellHeight());
    Rect pane = view.ControlRect(IDC_RESULTS_PANE);
    S.PaneColumns = std::max(1, pane.right / S.CellWidth - 1);
    S.PageRows = std::max(1, pane.bottom / S.CellHeight - 1);
    S.TextColumns = std::max(0, (S.PaneColumns - kMarkerColumns) / 2);
    SetResultsScrollRange();
    view.SetScrollRange(IDC_RESULTS_SCROLL, 0, S.ScrollMax);
    ShowSelection(view);
}

// The keys move as the scroll bar's codes do; -1 for a key that does nothing.
int ScrollCodeOfKey(int key) {
    switch (key) {
    case VK_UP:
        return SB_LINEUP;
    case VK_DOWN:
        return SB_LINEDOWN;
    case VK_PRIOR:
        return SB_PAGEUP;
    case VK_NEXT:
        return SB_PAGEDOWN;
    case VK_HOME:
        return SB_TOP;
    case VK_END:
        return SB_BOTTOM;
    default:
        return -1;
    }
}

bool OnScroll(int code, int position) {
    switch (code) {
    case SB_LINEUP:
        ResultsLineUp();
        return true;
    case SB_LINEDOWN:
        ResultsLineDown();
        return true;
    case SB_PAGEUP:
        ResultsPageUp();
        return true;
    case SB_PAGEDOWN:
        ResultsPageDown();
        return true;
    case SB_TOP:
        ResultsHome();
        return true;
    case SB_BOTTOM:
        ResultsEnd();
        return true;
    case SB_THUMBPOSITION:
        ResultsThumb(position);
        return true;
    default:
        return false;
    }
}

void Search(DialogView &view, int step) {
    ShowStatusMessage(18); // "Searching..."
    if (ResultsSearch(step)) {
        ShowSelection(view);
        ShowStatusMessage(7);
    } else {
        Plat().Beep(BEEP_EXCLAMATION);
        ShowStatusMessage(19); // "NO FURTHER DIFFERENCES"
    }
    view.SetFocus(IDC_RESULTS_SCROLL);
}

void AskForPrinting(DialogView &view) {
    ShowStatusMessage(7);
    if (RunComparePrintDialog() == 1) {
        S.PrintResults = true;
        view.End(IDOK);
        return;
    }
    view.SetFocus(IDC_RESULTS_SCROLL);
}

bool OnCommand(DialogView &view, int id) {
    switch (id) {
    case IDC_RESULTS_SEARCH_FWD:
        Search(view, 1);
        return true;
    case IDC_RESULTS_SEARCH_REV:
        Search(view, -1);
        return true;
    case IDC_RESULTS_PRINT:
        AskForPrinting(view);
        return true;
    case IDC_RESULTS_EXIT:
        ShowStatusMessage(7);
        view.End(IDCANCEL);
        return true;
    default:
        return false;
    }
}

LRESULT ResultsProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        OpenScreen(view);
        return 1;
    case WM_PAINT:
        Paint(view, static_cast<int>(wParam));
        return 1;
    case WM_KEYDOWN:
        if (!OnScroll(ScrollCodeOfKey(static_cast<int>(wParam)), 0))
            return 0;
        ShowSelection(view);
        return 1;
    case WM_VSCROLL:
        if (!OnScroll(LowWord(wParam), HighWord(wParam)))
            return 0;
        ShowSelection(view);
        return 1;
    case WM_COMMAND:
        return HighWord(wParam) == 0 && OnCommand(view, LowWord(wParam)) ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace

RecordIndex ResultsTopRecord() { return S.SelectedRecord - S.SelectedScreenRow; }

void ResultsLineUp() {
    if (S.SelectedRecord <= 0)
        return;
    --S.SelectedRecord;
    if (S.SelectedScreenRow > 0)
        --S.SelectedScreenRow; // otherwise the pane moves, the selection on its top row
}

void ResultsLineDown() {
    if (S.SelectedRecord >= Compare.LastRecord)
        return;
    ++S.SelectedRecord;
    if (S.SelectedScreenRow < S.PageRows)
        ++S.SelectedScreenRow; // otherwise the pane moves, the selection on its bottom row
}

void ResultsPageUp() {
    RecordIndex top = ResultsTopRecord();
    if (top == 0) {
        PlaceTop(0, 0);
        return;
    }
    KeepScreenRow(std::max<RecordIndex>(0, top - (S.PageRows + 1)));
}

void ResultsPageDown() {
    if (Compare.LastRecord <= S.PageRows)
        return;
    RecordIndex top = ResultsTopRecord();
    RecordIndex next =
        std::min<RecordIndex>(top + S.PageRows + 1, Compare.LastRecord - S.PageRows + 1);
    KeepScreenRow(std::max(top, next));
}

void ResultsHome() { PlaceTop(0, 0); }

void ResultsEnd() { PlaceTop(LastPageTop(), std::max<RecordIndex>(0, Compare.LastRecord)); }

void ResultsThumb(int position) {
    RecordIndex top =
        static_cast<RecordIndex>(static_cast<double>(position) * S.PageRows * S.ScrollScale);
    KeepScreenRow(top <= Compare.LastRecord ? top : LastPageTop());
}

bool ResultsSearch(int step) {
    RecordIndex found = FindDifference(S.SelectedRecord, step);
    if (found < 0)
        return false;
    RecordIndex top = ResultsTopRecord();
    if (found >= top && found <= top + S.PageRows) {
        PlaceTop(top, found);
        return true;
    }
    int row = step > 0 ? std::min(kSearchRowsFromEdge, S.PageRows)
                       : std::max(0, S.PageRows - kSearchRowsFromEdge);
    top = std::max<RecordIndex>(0, found - row);
    PlaceTop(top, found);
    return true;
}

void SetResultsScrollRange() {
    RecordIndex pages = std::max<RecordIndex>(0, Compare.LastRecord) / S.PageRows;
    if (pages > kScrollCap) {
        S.ScrollMax = kScrollCap;
        S.ScrollScale = static_cast<double>(Compare.LastRecord) / kScrollCap;
    } else {
        S.ScrollMax = static_cast<std::int32_t>(pages);
        S.ScrollScale = 1.0;
    }
}

std::int32_t ResultsScrollPos() {
    RecordIndex pos = S.SelectedRecord / S.PageRows;
    return static_cast<std::int32_t>(std::min<RecordIndex>(pos, S.ScrollMax));
}

void RunCompareResultsScreen() { RunModalView(IDD_COMPARE_RESULTS, ResultsProc); }

} // namespace vantor

// The Compare Results screen over the whole window: the two files side by side with the line
// numbers of both, each line whole (scrolled sideways), the marker in colour and every
// differing character of a changed pair marked; the counters, the search's message, a bar of
// where the differences lie; moving from record to record and from difference to difference,
// and the way to printing.
#include "compare/ui/compare_dialogs.h"
#include "compare/ui/compare_ui_internal.h"

#include "platform/dialog_library.h"
#include "platform/status_line.h"
#include "print/print.h"
#include "print/utf8_text.h"
#include "resources/compare_dialog_ids.h"
#include "store/line_store.h"
#include "view/view.h"

#include <algorithm>
#include <string>

namespace vantor {

namespace {

CompareUiState &S = MutableCompareUi;

constexpr int kScrollCap = 30000;
constexpr int kMarkerColumns = 6;
constexpr int kLineBytes = 4096; // of each line the screen shows
constexpr int kSearchRowsFromEdge = 3;
constexpr int kSidewaysStep = 8;       // columns a Left or Right moves the texts
constexpr std::size_t kNameChars = 60; // of a file name over the pane
// Above this many pairs of characters a changed stretch is marked whole.
constexpr std::size_t kMostCharacterPairs = std::size_t{1} << 20;

// Colours, 0x00BBGGRR.
constexpr Color kPaneText = kBlack;
constexpr Color kPaneBackground = kWhite;
constexpr Color kSelectedBackground = 0xFFE2C6;  // light blue
constexpr Color kDifferingText = 0x00FFFF;       // yellow
constexpr Color kDifferingBackground = 0x0000FF; // red
constexpr Color kNumberText = 0x808080;          // grey
constexpr Color kShownStretch = 0xD8D8D8;        // the page on the bar of differences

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
// Control characters as blanks, and a wide character cut in half by an edge of the shown
// columns as blanks too.
std::u32string Printable(std::u32string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t &c = text[i];
        if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0) || (c == kWideTail && i == 0) ||
            (i + 1 == text.size() && WideCharacter(c)))
            c = ' ';
    }
    return text;
}

std::u32string Fit(const std::u32string &text, int columns) {
    std::u32string fitted = text.substr(0, static_cast<std::size_t>(std::max(0, columns)));
    fitted.resize(static_cast<std::size_t>(std::max(0, columns)), U' ');
    return fitted;
}

// The columns [from, from + columns) of a text, filled with blanks, as UTF-8.
std::u32string Columns(const std::u32string &text, int from, int columns) {
    return Fit(static_cast<std::size_t>(from) < text.size() ? text.substr(from) : std::u32string(),
               columns);
}

// A line of file 1 or 2 of record k, in characters.
std::u32string RecordCharacters(RecordIndex k, int file) {
    return LineCharacters(RecordText(k, file, kLineBytes), S.FileUtf8[file - 1]);
}

std::string Number(std::int64_t n, int columns) {
    std::string text = n > 0 ? std::to_string(n) : std::string();
    if (static_cast<int>(text.size()) < columns)
        text.insert(0, static_cast<std::size_t>(columns) - text.size(), ' ');
    return text;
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

RecordIndex RecordCount() { return std::max<RecordIndex>(0, Compare.LastRecord + 1); }

// ---- line numbers and where the differences lie -----------------------------------------

void CountLines(char kind, std::pair<std::int64_t, std::int64_t> &lines) {
    if (kind == kSame || kind == kModified || kind == kDeleted)
        ++lines.first;
    if (kind == kSame || kind == kModified || kind == kInserted)
        ++lines.second;
}

std::pair<std::int64_t, std::int64_t> LinesBeforeRecord(RecordIndex k) {
    auto &known = S.LinesBefore;
    if (known.empty())
        known.push_back({0, 0});
    const std::size_t step =
        static_cast<std::size_t>(std::max<RecordIndex>(0, k) / kLineNumberStep);
    while (known.size() <= step) {
        auto lines = known.back();
        RecordIndex from = static_cast<RecordIndex>(known.size() - 1) * kLineNumberStep;
        for (RecordIndex r = from; r < from + kLineNumberStep; ++r)
            CountLines(GetRecord(r).Kind, lines);
        known.push_back(lines);
    }
    auto lines = known[step];
    for (RecordIndex r = static_cast<RecordIndex>(step) * kLineNumberStep; r < k; ++r)
        CountLines(GetRecord(r).Kind, lines);
    return lines;
}

std::size_t BucketOf(RecordIndex k) {
    return static_cast<std::size_t>(k * kMapBuckets / std::max<RecordIndex>(1, RecordCount()));
}

// One pass over the records: the line counts at every step and the stretches with
// differences.
void IndexRecords() {
    S.LinesBefore.assign(1, {0, 0});
    S.MapBuckets.assign(kMapBuckets, 0);
    std::pair<std::int64_t, std::int64_t> lines{0, 0};
    for (RecordIndex r = 0; r <= Compare.LastRecord; ++r) {
        char kind = GetRecord(r).Kind;
        CountLines(kind, lines);
        if (kind != kSame && kind != 0 && S.MapBuckets[BucketOf(r)] == 0)
            S.MapBuckets[BucketOf(r)] = kind;
        if ((r + 1) % kLineNumberStep == 0)
            S.LinesBefore.push_back(lines);
    }
}

int Digits(std::int64_t n) {
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

std::int64_t LinesOfFile1() { return Compare.Matches + Compare.Mods + Compare.Deletes; }
std::int64_t LinesOfFile2() { return Compare.Matches + Compare.Mods + Compare.Inserts; }

// ---- painting ---------------------------------------------------------------------------

// Blank rows over the whole area, so that rows past the results and the margins show as the
// pane's paper.
void ClearArea(DialogView &view, int id, Color background = kPaneBackground) {
    Rect r = view.ControlRect(id);
    std::string blanks(static_cast<std::size_t>(r.right / S.CellWidth + 1), ' ');
    for (int y = 0; y < r.bottom; y += S.CellHeight)
        view.DrawText(id, 0, y, blanks, kPaneText, background);
}

// Where each field of a pane row starts, in cells from the pane's left edge.
int Number1Column() { return 1; }
int Text1Column() { return Number1Column() + S.NumberColumns + 1; }
int MarkerColumn() { return Text1Column() + S.TextColumns; }
int Number2Column() { return MarkerColumn() + kMarkerColumns; }
int Text2Column() { return Number2Column() + S.NumberColumns + 1; }

int WidestShown = 0; // the longest line on the page, for how far Right may go

// The differing characters of a shown text drawn again in yellow on red.
void DrawDiffering(DialogView &view, int id, int column, int y, const std::u32string &shown,
                   const std::vector<char> &differs) {
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::size_t at = static_cast<std::size_t>(S.FirstColumn) + i;
        if (at < differs.size() && differs[at] && shown[i] != kWideTail)
            view.DrawText(id, (column + static_cast<int>(i)) * S.CellWidth, y,
                          Utf8Text(shown.substr(i, 1)), kDifferingText, kDifferingBackground);
    }
}

void PaintPane(DialogView &view) {
    ClearArea(view, IDC_RESULTS_PANE); // also the blank rows after LastRecord
    RecordIndex top = ResultsTopRecord();
    auto lines = LinesBeforeRecord(top);
    std::vector<char> differs1, differs2;
    WidestShown = 0;
    for (int row = 0; row <= S.PageRows && top + row <= Compare.LastRecord; ++row) {
        RecordIndex k = top + row;
        char kind = GetRecord(k).Kind;
        auto before = lines;
        CountLines(kind, lines);
        int y = row * S.CellHeight + 1;
        Color background = k == S.SelectedRecord ? kSelectedBackground : kPaneBackground;
        Marker marker = MarkerOf(kind);
        std::u32string text1 = RecordCharacters(k, 1), text2 = RecordCharacters(k, 2);
        WidestShown = std::max(WidestShown, static_cast<int>(std::max(text1.size(), text2.size())));
        std::u32string shown1 = Printable(Columns(text1, S.FirstColumn, S.TextColumns));
        std::u32string shown2 = Printable(Columns(text2, S.FirstColumn, S.TextColumns));
        std::string row1 = " " +
                           Number(lines.first > before.first ? lines.first : 0, S.NumberColumns) +
                           " " + Utf8Text(shown1);
        view.DrawText(IDC_RESULTS_PANE, 0, y, row1, kPaneText, background);
        view.DrawText(IDC_RESULTS_PANE, MarkerColumn() * S.CellWidth, y, marker.text, marker.color,
                      background);
        std::string row2 =
            Number(lines.second > before.second ? lines.second : 0, S.NumberColumns) + " " +
            Utf8Text(shown2);
        view.DrawText(IDC_RESULTS_PANE, Number2Column() * S.CellWidth, y, row2, kPaneText,
                      background);
        for (int column : {Number1Column(), Number2Column()})
            view.DrawText(IDC_RESULTS_PANE, column * S.CellWidth, y,
                          column == Number1Column() ? row1.substr(1, S.NumberColumns)
                                                    : row2.substr(0, S.NumberColumns),
                          kNumberText, background);
        if (kind != kModified)
            continue;
        DifferingCharacters(text1, text2, differs1, differs2);
        DrawDiffering(view, IDC_RESULTS_PANE, Text1Column(), y, shown1, differs1);
        DrawDiffering(view, IDC_RESULTS_PANE, Text2Column(), y, shown2, differs2);
    }
}

void PaintField(DialogView &view, int id, int file) {
    ClearArea(view, id);
    Rect r = view.ControlRect(id);
    int fits = std::max(1, r.right / S.CellWidth - 2);
    int y = std::max(0, (r.bottom - S.CellHeight) / 2);
    std::u32string text = RecordCharacters(S.SelectedRecord, file);
    std::u32string shown = Printable(Columns(text, S.FirstColumn, fits));
    view.DrawText(id, S.CellWidth, y, Utf8Text(shown), kPaneText, kPaneBackground);
    if (GetRecord(S.SelectedRecord).Kind != kModified)
        return;
    std::u32string other = RecordCharacters(S.SelectedRecord, file == 1 ? 2 : 1);
    std::vector<char> differsThis, differsOther;
    if (file == 1)
        DifferingCharacters(text, other, differsThis, differsOther);
    else
        DifferingCharacters(other, text, differsOther, differsThis);
    DrawDiffering(view, id, 1, y, shown, differsThis);
}

// The bar beside the scroll bar: the page shown in grey, each stretch of the records with a
// difference in its marker's colour.
void PaintMap(DialogView &view) {
    ClearArea(view, IDC_RESULTS_MAP);
    Rect r = view.ControlRect(IDC_RESULTS_MAP);
    const int height = std::max(1, r.bottom);
    const RecordIndex records = std::max<RecordIndex>(1, RecordCount());
    std::string cells(static_cast<std::size_t>(r.right / S.CellWidth + 1), ' ');
    RecordIndex top = ResultsTopRecord();
    int from = static_cast<int>(top * height / records);
    int to = static_cast<int>((top + S.PageRows + 1) * height / records);
    for (int y = from; y < std::max(from + 1, to); y += S.CellHeight)
        view.DrawText(IDC_RESULTS_MAP, 0, std::min(y, height - 1), cells, kPaneText, kShownStretch);
    if (S.MapBuckets.size() != static_cast<std::size_t>(kMapBuckets))
        return;
    for (int y = 0; y < height; ++y) {
        std::size_t first = static_cast<std::size_t>(y) * kMapBuckets / height;
        std::size_t end =
            std::max(first + 1, static_cast<std::size_t>(y + 1) * kMapBuckets / height);
        for (std::size_t b = first; b < end && b < S.MapBuckets.size(); ++b)
            if (S.MapBuckets[b]) {
                view.DrawText(IDC_RESULTS_MAP, 0, y, cells, kPaneText,
                              MarkerOf(S.MapBuckets[b]).color);
                break;
            }
    }
}

void Paint(DialogView &view, int id) {
    if (id == IDC_RESULTS_PANE)
        PaintPane(view);
    else if (id == IDC_RESULTS_LEFT)
        PaintField(view, id, 1);
    else if (id == IDC_RESULTS_RIGHT)
        PaintField(view, id, 2);
    else if (id == IDC_RESULTS_MAP)
        PaintMap(view);
}

void ShowSelection(DialogView &view) {
    view.SetScrollPos(IDC_RESULTS_SCROLL, ResultsScrollPos());
    view.Invalidate(IDC_RESULTS_PANE);
    view.Invalidate(IDC_RESULTS_LEFT);
    view.Invalidate(IDC_RESULTS_RIGHT);
    view.Invalidate(IDC_RESULTS_MAP);
}

std::string CountersText() {
    return "Matches: " + std::to_string(Compare.Matches) +
           "    Mods: " + std::to_string(Compare.Mods) +
           "    Inserts: " + std::to_string(Compare.Inserts) +
           "    Deletes: " + std::to_string(Compare.Deletes) +
           "    Lines compared: " + std::to_string(LinesOfFile1()) + " / " +
           std::to_string(LinesOfFile2());
}

// ---- opening, the layout, keys, buttons --------------------------------------------------

// The pane's rows and columns for its size now; the selection stays on the page.
void FitToPane(DialogView &view) {
    Rect pane = view.ControlRect(IDC_RESULTS_PANE);
    S.PaneColumns = std::max(1, pane.right / S.CellWidth - 1);
    S.PageRows = std::max(1, pane.bottom / S.CellHeight - 1);
    S.TextColumns = std::max(1, (S.PaneColumns - kMarkerColumns - 2 * (S.NumberColumns + 1)) / 2);
    S.SelectedScreenRow = std::min(S.SelectedScreenRow, S.PageRows);
    SetResultsScrollRange();
    view.SetScrollRange(IDC_RESULTS_SCROLL, 0, S.ScrollMax);
}

void Move(DialogView &view, int id, int left, int top, int width, int height) {
    view.MoveControl(id, {left, top, left + std::max(0, width), top + std::max(0, height)});
}

// The screen over the client area: the names and counters on top, the pane as wide and high
// as the rest leaves, the two lines and the buttons below.
void Layout(DialogView &view, int width, int height) {
    const int margin = S.CellWidth, gap = std::max(2, S.CellHeight / 4);
    const int label = view.ControlRect(IDC_RESULTS_FILE1).bottom;
    const int field = view.ControlRect(IDC_RESULTS_LEFT).bottom;
    const int button = view.ControlRect(IDC_RESULTS_EXIT).bottom;
    const int scroll = view.ControlRect(IDC_RESULTS_SCROLL).right;
    const int map = view.ControlRect(IDC_RESULTS_MAP).right;
    const int inner = width - 2 * margin;

    const int buttons = height - gap - button;
    const int right = buttons - gap - field;
    const int rightLabel = right - label;
    const int left = rightLabel - gap - field;
    const int leftLabel = left - label;
    const int counters = gap + label + gap;
    const int paneTop = counters + label + gap;
    const int paneWidth = inner - scroll - map;
    Move(view, IDC_RESULTS_PANE, margin, paneTop, paneWidth, leftLabel - gap - paneTop);
    Move(view, IDC_RESULTS_MAP, margin + paneWidth, paneTop, map, leftLabel - gap - paneTop);
    Move(view, IDC_RESULTS_SCROLL, margin + paneWidth + map, paneTop, scroll,
         leftLabel - gap - paneTop);
    FitToPane(view);

    // The names over their halves of the pane, "Diffs." over the markers.
    const int markerX = margin + MarkerColumn() * S.CellWidth;
    const int text2X = margin + Text2Column() * S.CellWidth;
    Move(view, IDC_RESULTS_FILE1, margin + Text1Column() * S.CellWidth, gap,
         markerX - margin - Text1Column() * S.CellWidth, label);
    Move(view, IDC_RESULTS_DIFFS, markerX, gap, kMarkerColumns * S.CellWidth, label);
    Move(view, IDC_RESULTS_FILE2, text2X, gap, margin + paneWidth - text2X, label);
    const int message = std::min(inner / 3, 32 * S.CellWidth);
    Move(view, IDC_RESULTS_COUNTERS, margin, counters, inner - message - margin, label);
    Move(view, IDC_RESULTS_MESSAGE, margin + inner - message, counters - 1, message, label + 2);

    Move(view, IDC_RESULTS_LEFT_LABEL, margin, leftLabel, inner / 2, label);
    Move(view, IDC_RESULTS_LEFT, margin, left, inner, field);
    Move(view, IDC_RESULTS_RIGHT_LABEL, margin, rightLabel, inner / 2, label);
    Move(view, IDC_RESULTS_RIGHT, margin, right, inner, field);

    int x = margin;
    for (int id : {IDC_RESULTS_SEARCH_FWD, IDC_RESULTS_SEARCH_REV, IDC_RESULTS_PRINT}) {
        const int w = view.ControlRect(id).right;
        Move(view, id, x, buttons, w, button);
        x += w + margin;
    }
    const int exitWidth = view.ControlRect(IDC_RESULTS_EXIT).right;
    Move(view, IDC_RESULTS_EXIT, margin + inner - exitWidth, buttons, exitWidth, button);
    ShowSelection(view);
}

void OpenScreen(DialogView &view) {
    S.SelectedRecord = 0;
    S.SelectedScreenRow = 0;
    S.FirstColumn = 0;
    S.LastShownRow = -1;
    // The open file as the view reads it; any other by whether its bytes are UTF-8.
    S.FileUtf8[0] = Store.FileOpen && S.File1Name == Store.CurrentFile
                        ? View.Encoding == TextEncoding::Utf8
                        : FileIsUtf8(S.File1Path);
    S.FileUtf8[1] = FileIsUtf8(S.File2Path);
    view.SetFocus(IDC_RESULTS_SCROLL);
    view.SetText(IDC_RESULTS_FILE1, ShownName(S.File1Name));
    view.SetText(IDC_RESULTS_FILE2, ShownName(S.File2Name));
    view.SetText(IDC_RESULTS_COUNTERS, CountersText());
    view.SetText(IDC_RESULTS_MESSAGE, "");
    S.CellWidth = std::max(1, Plat().FontCellWidth());
    S.CellHeight = std::max(1, Plat().FontCellHeight());
    S.NumberColumns = Digits(std::max(LinesOfFile1(), LinesOfFile2()));
    IndexRecords();
    FitToPane(view);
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

// Left and Right move the texts sideways, as far as the longest line on the page needs.
bool Sideways(int key) {
    if (key == VK_LEFT && S.FirstColumn > 0) {
        S.FirstColumn = std::max(0, S.FirstColumn - kSidewaysStep);
        return true;
    }
    if (key == VK_RIGHT && S.FirstColumn + S.TextColumns < WidestShown) {
        S.FirstColumn += kSidewaysStep;
        return true;
    }
    return false;
}

// The found record on the page, or the pane moved so that it stands near the edge it came
// from.
void Select(RecordIndex found, int step) {
    RecordIndex top = ResultsTopRecord();
    if (found >= top && found <= top + S.PageRows) {
        PlaceTop(top, found);
        return;
    }
    int row = step > 0 ? std::min(kSearchRowsFromEdge, S.PageRows)
                       : std::max(0, S.PageRows - kSearchRowsFromEdge);
    PlaceTop(std::max<RecordIndex>(0, found - row), found);
}

void Search(DialogView &view, int step) {
    view.SetText(IDC_RESULTS_MESSAGE, "Searching...");
    if (ResultsSearch(step)) {
        ShowSelection(view);
        view.SetText(IDC_RESULTS_MESSAGE, "");
    } else {
        Plat().Beep(BEEP_EXCLAMATION);
        view.SetText(IDC_RESULTS_MESSAGE, "NO FURTHER DIFFERENCES");
    }
    view.SetFocus(IDC_RESULTS_SCROLL);
}

// A click on the bar of differences: the difference nearest the place clicked.
void MapClicked(DialogView &view, int y) {
    Rect r = view.ControlRect(IDC_RESULTS_MAP);
    if (r.bottom <= 0 || S.MapBuckets.empty())
        return;
    const int clicked = static_cast<int>(static_cast<std::int64_t>(std::clamp(y, 0, r.bottom - 1)) *
                                         kMapBuckets / r.bottom);
    for (int distance = 0; distance < kMapBuckets; ++distance)
        for (int b : {clicked - distance, clicked + distance}) {
            if (b < 0 || b >= kMapBuckets || !S.MapBuckets[static_cast<std::size_t>(b)])
                continue;
            RecordIndex first =
                (static_cast<RecordIndex>(b) * RecordCount() + kMapBuckets - 1) / kMapBuckets;
            RecordIndex found = FindDifference(first - 1, 1);
            if (found < 0)
                return;
            Select(found, found >= S.SelectedRecord ? 1 : -1);
            view.SetText(IDC_RESULTS_MESSAGE, "");
            ShowSelection(view);
            return;
        }
}

// The row of file 1 the selection shows, for the caret when the screen closes.
void KeepShownRow() { S.LastShownRow = LinesBeforeRecord(S.SelectedRecord).first; }

void AskForPrinting(DialogView &view) {
    ShowStatusMessage(7);
    if (RunComparePrintDialog() == 1) {
        S.PrintResults = true;
        KeepShownRow();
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
        KeepShownRow();
        view.End(IDCANCEL);
        return true;
    default:
        return false;
    }
}

bool OnKey(DialogView &view, int key) {
    if (key == VkFunction(8)) {
        Search(view, Plat().IsKeyDown(VK_SHIFT) ? -1 : 1);
        return true;
    }
    if (!Sideways(key) && !OnScroll(ScrollCodeOfKey(key), 0))
        return false;
    ShowSelection(view);
    return true;
}

LRESULT ResultsProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        OpenScreen(view);
        return 1;
    case WM_SIZE:
        Layout(view, LowWord(static_cast<std::uintptr_t>(lParam)),
               HighWord(static_cast<std::uintptr_t>(lParam)));
        return 1;
    case WM_PAINT:
        Paint(view, static_cast<int>(wParam));
        return 1;
    case WM_LBUTTONDOWN:
        if (static_cast<int>(wParam) != IDC_RESULTS_MAP)
            return 0;
        MapClicked(view, HighWord(static_cast<std::uintptr_t>(lParam)));
        return 1;
    case WM_KEYDOWN:
        return OnKey(view, static_cast<int>(wParam)) ? 1 : 0;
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
    Select(found, step);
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

std::pair<std::int64_t, std::int64_t> RecordLineNumbers(RecordIndex k) {
    auto lines = LinesBeforeRecord(k);
    auto after = lines;
    CountLines(GetRecord(k).Kind, after);
    return {after.first > lines.first ? after.first : 0,
            after.second > lines.second ? after.second : 0};
}

namespace {

template <typename Text>
void MarkDiffering(const Text &a, const Text &b, std::vector<char> &differsA,
                   std::vector<char> &differsB) {
    differsA.assign(a.size(), 0);
    differsB.assign(b.size(), 0);
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head])
        ++head;
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head &&
           a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    const std::size_t n = a.size() - head - tail, m = b.size() - head - tail;
    if (n == 0 || m == 0 || n * m > kMostCharacterPairs) {
        std::fill(differsA.begin() + head, differsA.begin() + head + n, 1);
        std::fill(differsB.begin() + head, differsB.begin() + head + m, 1);
        return;
    }
    // common[i][j]: the longest common subsequence of the middles from a[i] and b[j] on.
    std::vector<std::uint16_t> common((n + 1) * (m + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> std::uint16_t & {
        return common[i * (m + 1) + j];
    };
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            at(i, j) = a[head + i] == b[head + j] ? static_cast<std::uint16_t>(at(i + 1, j + 1) + 1)
                                                  : std::max(at(i + 1, j), at(i, j + 1));
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[head + i] == b[head + j]) {
            ++i, ++j;
        } else if (j == m || (i < n && at(i + 1, j) >= at(i, j + 1))) {
            differsA[head + i++] = 1;
        } else {
            differsB[head + j++] = 1;
        }
    }
}

} // namespace

void DifferingCharacters(const std::string &a, const std::string &b, std::vector<char> &differsA,
                         std::vector<char> &differsB) {
    MarkDiffering(a, b, differsA, differsB);
}

void DifferingCharacters(const std::u32string &a, const std::u32string &b,
                         std::vector<char> &differsA, std::vector<char> &differsB) {
    MarkDiffering(a, b, differsA, differsB);
    // The second cell of a wide character goes with its first.
    for (std::size_t i = 1; i < a.size(); ++i)
        if (a[i] == kWideTail)
            differsA[i] = differsA[i - 1];
    for (std::size_t j = 1; j < b.size(); ++j)
        if (b[j] == kWideTail)
            differsB[j] = differsB[j - 1];
}

std::u32string LineCharacters(const std::string &text, bool utf8) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8 ? Utf8SequenceLength(text, at) : 1;
        // A character the line's end cut, or a stray byte, shows as the replacement.
        const char32_t c = length == 0 ? char32_t{0xFFFD} : Utf8Character(text, at, length);
        out += c;
        if (WideCharacter(c))
            out += kWideTail;
        at += length == 0 ? 1 : length;
    }
    return out;
}

std::string Utf8Text(const std::u32string &text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c == kWideTail)
            continue;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace vantor

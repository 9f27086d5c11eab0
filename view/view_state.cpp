// View state, the caret, the block marks, the wait cursor and the vertical scroll bar.
#include "platform/status_line.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <algorithm>
#include <cstring>

namespace vantor {

using namespace view_detail;

template <> ViewState OwnedState<ViewState, view_detail::Owner>::state_{};

namespace {

// The store asks the edit buffer for the pending row's text.
[[maybe_unused]] const bool kPendingTextFromEditBuffer = (SetPendingTextSource(&LineText), true);

} // namespace

void ResetViewState() { MutableView = ViewState{}; }

void SetViewSize(int width, int height, int screenTop, int screenBottom) {
    MutableView.WindowTopCells = screenTop / View.CellHeight;
    MutableView.WindowBottomCells = screenBottom / View.CellHeight;
    MutableView.ClientWidth = width;
    MutableView.ClientHeight = height;
    MutableView.ScreenColumns = static_cast<std::int16_t>(std::max(1, width / View.CellWidth));
    MutableView.LastScreenRow =
        static_cast<std::int16_t>(std::max(1, height / View.CellHeight - 3));
}

void SetCellSize(int width, int height) {
    MutableView.CellWidth = width;
    MutableView.CellHeight = height;
}

void MoveCaretTo(RowIndex row, int screenRow) {
    MutableView.CurrentRow = row;
    MutableView.CaretScreenRow = static_cast<std::int16_t>(screenRow);
}

void MoveCaretToColumn(int column) { MutableView.CaretColumn = static_cast<std::int16_t>(column); }

void StopBlockMarking() { MutableView.BlockMarking = 0; }

void SetColoring(bool enableColors, bool colorChanges) {
    MutableView.ColorsEnabled = enableColors ? 1 : 0;
    MutableView.ColorChanges = colorChanges ? 1 : 0;
}

void SetNcMode(bool on) { MutableView.NcMode = on ? 1 : 0; }

void SetTextEncoding(TextEncoding encoding) { MutableView.Encoding = encoding; }

// ---- caret -----------------------------------------------------------------------------

void SetCaretVisible(bool on) {
    // The platform counts shows and hides; only real changes reach it so the count never drifts.
    if ((View.CaretShown != 0) == on)
        return;
    MutableView.CaretShown = on ? 1 : 0;
    if (on)
        Plat().ShowCaret();
    else
        Plat().HideCaret();
}

void PlaceCaret() {
    // The caret stands before a character, never inside a wide one (after a move up or down).
    if (Store.FileOpen && View.CaretColumn > 0 && View.Encoding == TextEncoding::Utf8)
        MutableView.CaretColumn = S16(SnapColumn(View.CurrentRow, View.CaretColumn));
    // A caret column left of or past the shown columns (set by a command) scrolls sideways.
    if (Store.FileOpen)
        KeepCaretInView(kMainWindow);
    Plat().SetCaretPos(ColumnToX(View.CaretColumn), View.CaretScreenRow * View.CellHeight);
}

void ResetCaretForNewFile() {
    MutableView.CurrentRow = 0;
    MutableView.CaretScreenRow = 0;
    MutableView.CaretColumn = 0;
    MutableView.HScrollColumn = 0;
    MutableView.ScrollPos = 0;
    MutableView.LastPageUpTop = 0;
    MutableView.LastEditRow = -1;
    MutableView.CommentTyping = 0;
    MutableView.MovedSinceOpen = false;
    MutableView.PrevMouseScreenRow = 0;
    MutableView.Encoding = Store.LoadedUtf8 ? TextEncoding::Utf8 : TextEncoding::Latin1;
    ClearBlock();
}

// ---- block marks -----------------------------------------------------------------------

void StartBlockAtCaret() {
    MutableView.BlockMarking = 1;
    SetCaretVisible(false);
    MutableView.BlockStart.Column = View.CaretColumn;
    MutableView.BlockStart.ScreenRow = View.CaretScreenRow;
    MutableView.BlockStart.Row = View.CurrentRow;
}

void ClearBlock() {
    MutableView.BlockMarking = 0;
    SetCaretVisible(true);
    MutableView.BlockStart.Clear();
    MutableView.BlockEnd.Clear();
}

void SwapBlockEnds() {
    MutableView.BlockMarking = 1;
    SetCaretVisible(false);
    std::swap(MutableView.BlockStart, MutableView.BlockEnd);
}

// ---- wait cursor -----------------------------------------------------------------------

CursorKind BeginWaitCursor() {
    ++MutableView.WaitCursorCount;
    return Plat().SetCursor(CursorKind::Wait);
}

void EndWaitCursor(CursorKind previous) {
    if (View.WaitCursorCount > 0)
        --MutableView.WaitCursorCount;
    Plat().SetCursor(previous);
}

// ---- scroll bar ------------------------------------------------------------------------
//
// The bar counts pages of LastScreenRow rows. Its 16-bit range stops at 30000; a longer file
// maps the capped range linearly onto the top rows 0 .. LastRow - LastScreenRow, so the thumb
// at the bottom shows the last page.

constexpr std::int32_t kScrollCap = 30000;

void UpdateScrollRange() {
    int pageRows = std::max<int>(1, View.LastScreenRow);
    RowIndex pages = Store.LastRow / pageRows;
    if (pages > kScrollCap) {
        MutableView.ScrollMax = kScrollCap;
        MutableView.ScrollScale = static_cast<float>(Store.LastRow) / kScrollCap;
    } else {
        MutableView.ScrollMax = pages;
        MutableView.ScrollScale = 1.0f;
    }
}

namespace {
bool ScrollCapped() { return Store.LastRow / std::max<int>(1, View.LastScreenRow) > kScrollCap; }
RowIndex CappedTopLimit() { return std::max<RowIndex>(1, Store.LastRow - View.LastScreenRow); }
} // namespace

std::int32_t CurrentScrollPos() {
    int pageRows = std::max<int>(1, View.LastScreenRow);
    if (!ScrollCapped())
        return View.CurrentRow / pageRows;
    std::int64_t top = std::clamp<std::int64_t>(TopRow(), 0, CappedTopLimit());
    return static_cast<std::int32_t>(top * kScrollCap / CappedTopLimit());
}

RowIndex TopRowForScrollPos(std::int32_t pos) {
    pos = std::max<std::int32_t>(0, pos);
    if (!ScrollCapped())
        return static_cast<RowIndex>(std::min<std::int64_t>(
            static_cast<std::int64_t>(pos) * View.LastScreenRow, Store.LastRow));
    std::int64_t limit = CappedTopLimit();
    // Rounded up, so that the position of the top row found is the thumb's position again.
    std::int64_t top = (static_cast<std::int64_t>(pos) * limit + kScrollCap - 1) / kScrollCap;
    return static_cast<RowIndex>(std::min(top, limit));
}

void ResetScrollBar(WindowId) {
    UpdateScrollRange();
    Plat().SetScrollRange(0, View.ScrollMax, false);
    MutableView.ScrollPos = CurrentScrollPos();
    Plat().SetScrollPos(View.ScrollPos, true);
}

// ---- helpers of the view's files -------------------------------------------------------

namespace view_detail {

int TextLength(const char *text) { return static_cast<int>(strnlen(text, kLineBufferSize - 1)); }

RowText LoadLineBuffer(RowIndex row) {
    RowText read = ReadRowText(row);
    std::memset(MutableView.LineBuffer, 0, sizeof View.LineBuffer);
    std::memcpy(MutableView.LineBuffer, read.Text.data(), read.Text.size());
    read.Text = std::string_view(View.LineBuffer, read.Text.size());
    return read;
}

std::string_view LineText() {
    return std::string_view(View.LineBuffer, static_cast<size_t>(TextLength(View.LineBuffer)));
}

int LastCaretColumn() { return std::max<int>(View.ScreenColumns - 1, kLastTextColumn); }

void CommitPendingRow() { WritePendingRow(true); }

void EndMarking(WindowId window) {
    MutableView.BlockMarking = 0;
    SetCaretVisible(true);
    RepaintView(window);
    ClearBlock();
}

void DropHiddenMarks() {
    if (!View.BlockMarking && (View.BlockStart.IsSet() || View.BlockEnd.IsSet()))
        ClearBlock();
}

void SyncMarkScreenRows() {
    RowIndex top = TopRow();
    for (BlockMark *mark : {&MutableView.BlockStart, &MutableView.BlockEnd})
        if (mark->Row != -1)
            mark->ScreenRow = S16(std::clamp<RowIndex>(mark->Row - top, 0, kScrollCap));
}

void ShowScrollPos() {
    MutableView.ScrollPos = CurrentScrollPos();
    Plat().SetScrollPos(View.ScrollPos, true);
    int columns = std::max<int>(1, View.ScreenColumns);
    Plat().SetHScrollRange(std::max(0, kLastTextColumn + 1 - columns), columns);
    Plat().SetHScrollPos(View.HScrollColumn);
}

void ShowTopRowPage() {
    int pageRows = std::max<int>(1, View.LastScreenRow);
    if (ScrollCapped() || TopRow() % pageRows != 0)
        return;
    MutableView.ScrollPos = TopRow() / pageRows;
    Plat().SetScrollPos(View.ScrollPos, true);
}

bool KeepCaretInView(WindowId window) {
    int columns = std::max<int>(1, View.ScreenColumns);
    int first = View.HScrollColumn;
    if (View.CaretColumn >= first && View.CaretColumn < first + columns)
        return false;
    if (View.CaretColumn < first)
        first = View.CaretColumn - columns / 4;
    else
        first = View.CaretColumn - columns * 3 / 4;
    first = std::clamp(first, 0, std::max(0, kLastTextColumn + 1 - columns));
    if (View.CaretColumn < first || View.CaretColumn >= first + columns)
        first = std::max(0, View.CaretColumn - columns + 1);
    if (first == View.HScrollColumn)
        return false;
    MutableView.HScrollColumn = first;
    RepaintView(window);
    return true;
}

int EditPosition() {
    if (!View.NcMode)
        return IndexOfShownColumn(LineText(), View.CaretColumn);
    BuildNcColumnMap();
    return CharacterStartOf(LineText(), NcIndexAtCaret());
}

} // namespace view_detail

void ShowCaretPosition() {
    if (View.CurrentRow < 0)
        MutableView.CurrentRow = 0;
    Plat().SetStatusField(STATUS_OVR, View.OverwriteMode ? " OVR" : "    ");
    Plat().SetStatusField(STATUS_ROW, std::to_string(View.CurrentRow + 1));
    Plat().SetStatusField(STATUS_COLUMN, std::to_string(View.CaretColumn + 1));
}

} // namespace vantor

// The marked block: one definition of its rows and columns for painting, the block commands,
// the NC utilities and printing, and the settling after each message that keeps the screen
// showing exactly that block, with the caret's row on screen.
#include "view/view.h"
#include "view/view_internal.h"

#include <algorithm>

namespace vantor {

using namespace view_detail;

MarkedBlock CurrentBlock() {
    MarkedBlock block;
    const BlockMark &start = View.BlockStart;
    const BlockMark &end = View.BlockEnd;
    if (start.Row < 0 || start.Row > Store.LastRow)
        return block;
    if (end.Row >= 0) {
        block.Kind = BlockKind::Rows;
        block.Start = start.Row <= end.Row ? start : end;
        block.End = start.Row <= end.Row ? end : start;
        block.FirstRow = block.Start.Row;
        block.LastRow = std::min(block.End.Row, Store.LastRow);
        return block;
    }
    // Inside one row; an end column not yet set marks nothing.
    block.Kind = BlockKind::InRow;
    block.FirstRow = block.LastRow = start.Row;
    int a = std::max<int>(0, start.Column);
    int b = end.Column < 0 ? a : end.Column;
    block.FromColumn = std::min(a, b);
    block.ToColumn = std::max(a, b);
    block.Start = start;
    block.Start.Column = S16(block.FromColumn);
    block.End = end;
    block.End.Column = S16(block.ToColumn);
    return block;
}

namespace {

// The first stored character shown at or after a layout column: a mark column of the NC
// layout becomes the stored index of the same character, so the stored block holds exactly
// the characters that were shown marked.
int StoredIndexOfLayoutColumn(int column) {
    int length = TextLength(View.LineBuffer);
    for (int i = 0; i < std::min(length, 255); ++i)
        if (View.NcColumnMap[i] >= column)
            return i;
    return length;
}

} // namespace

MarkedBlock CurrentBlockInText() {
    MarkedBlock block = CurrentBlock();
    if (block.Kind != BlockKind::InRow)
        return block;
    if (!View.NcMode) {
        // Screen columns become byte positions of the characters marked whole.
        if (ShownEncoding() == TextEncoding::Latin1)
            return block;
        std::string_view text = RowTextOf(block.FirstRow);
        block.FromColumn = IndexOfShownColumn(text, block.FromColumn);
        block.ToColumn = IndexOfShownColumn(text, block.ToColumn);
        block.Start.Column = S16(block.FromColumn);
        block.End.Column = S16(block.ToColumn);
        return block;
    }
    if (Store.PendingRow != block.FirstRow)
        LoadLineBuffer(block.FirstRow);
    BuildNcColumnMap();
    block.FromColumn = StoredIndexOfLayoutColumn(block.FromColumn);
    block.ToColumn = StoredIndexOfLayoutColumn(block.ToColumn);
    block.Start.Column = S16(block.FromColumn);
    block.End.Column = S16(block.ToColumn);
    if (Store.PendingRow == -1)
        LoadLineBuffer(View.CurrentRow);
    return block;
}

bool BlockOnScreen(const MarkedBlock &block) {
    if (block.Kind == BlockKind::None)
        return false;
    RowIndex top = TopRow();
    return block.FirstRow <= top + View.LastScreenRow && block.LastRow >= top;
}

void MarkedColumns(const MarkedBlock &block, RowIndex row, std::int16_t *from, std::int16_t *to) {
    *from = 0;
    *to = 0;
    if (!block.HasRow(row))
        return;
    if (block.Kind == BlockKind::Rows) {
        *to = kWholeRowMarked;
        return;
    }
    *from = S16(std::min<int>(block.FromColumn, kWholeRowMarked));
    *to = S16(std::min<int>(block.ToColumn, kWholeRowMarked));
}

RowIndex TextRowsEnd() {
    if (!Store.FileOpen)
        return Store.LastRow;
    bool typed = Store.PendingRow == Store.LastRow && !LineText().empty();
    return typed || !RowIsEmpty(Store.LastRow) ? Store.LastRow + 1 : Store.LastRow;
}

RowRange UtilityRowRange() {
    MarkedBlock block = CurrentBlock();
    RowRange range;
    RowIndex end = TextRowsEnd();
    switch (block.Kind) {
    case BlockKind::None:
        range.first = 0;
        range.end = end;
        break;
    case BlockKind::InRow: // characters inside a row are no rows: nothing changes
        range.first = range.end = block.FirstRow;
        break;
    case BlockKind::Rows:
        range.first = block.FirstRow;
        range.end = std::min(block.LastRow + 1, end);
        break;
    }
    return range;
}

// ---- settling after a message ------------------------------------------------------------

void FitCaretToView(WindowId window) {
    int highest = static_cast<int>(std::min<RowIndex>(View.LastScreenRow, View.CurrentRow));
    int screenRow = std::clamp<int>(View.CaretScreenRow, 0, std::max(0, highest));
    if (screenRow == View.CaretScreenRow)
        return;
    // The caret keeps its row: the view's top moves so that the row stays on screen.
    MutableView.CaretScreenRow = S16(screenRow);
    RepaintView(window);
}

namespace view_detail {

ShownRow &ShownAt(int screenRow) {
    if (screenRow >= static_cast<int>(View.ShownRows.size()))
        MutableView.ShownRows.resize(static_cast<size_t>(screenRow) + 1);
    return MutableView.ShownRows[static_cast<size_t>(screenRow)];
}

ShownRow ExpectedShownRow(const MarkedBlock &block, RowIndex row) {
    ShownRow shown;
    shown.FirstColumn = View.HScrollColumn;
    if (row < 0) {
        shown.Row = kUnknownScreenRow;
        return shown;
    }
    shown.Row = row > Store.LastRow ? kBlankScreenRow : row;
    MarkedColumns(block, row, &shown.MarkFrom, &shown.MarkTo);
    return shown;
}

} // namespace view_detail

namespace {

// Repaints the screen rows that do not show their row with the marks it has now: rows that
// entered or left the block, and rows a scroll left behind.
void ShowMarksAsTheyAre(WindowId window) {
    MarkedBlock block = CurrentBlock();
    RowIndex top = TopRow();
    int s = 0;
    while (s <= View.LastScreenRow) {
        if (ShownAt(s) == ExpectedShownRow(block, top + s)) {
            ++s;
            continue;
        }
        int last = s;
        while (last + 1 <= View.LastScreenRow &&
               !(ShownAt(last + 1) == ExpectedShownRow(block, top + last + 1)))
            ++last;
        PaintRows(window, top + s, last, View.ScreenColumns, s);
        s = last + 1;
    }
}

} // namespace

void SettleView(WindowId window) {
    if (!Store.FileOpen)
        return;
    FitCaretToView(window);
    SyncMarkScreenRows();
    ShowMarksAsTheyAre(window);
    PlaceCaret();
    // While a block is being marked the next character replaces it, so no caret is shown.
    SetCaretVisible(!View.BlockMarking);
}

} // namespace vantor

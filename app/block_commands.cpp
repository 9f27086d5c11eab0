#include "app/block_commands.h"

#include "app/app.h"
#include "app/main_window.h"
#include "app/status_line.h"
#include "platform/platform.h"
#include "store/block_buffer.h"
#include "store/line_store.h"
#include "store/undo.h"
#include "view/view.h"

#include <algorithm>

namespace vantor {

namespace {

bool BlockInsideRow(const BlockMark& start, const BlockMark& end) {
    (void)start;
    return end.Row == -1 && end.Column != 0 && end.Column != -1;
}

bool BlockOfRows(const BlockMark& start, const BlockMark& end) {
    return start.Row != -1 && end.Row != -1;
}

// Rows of a block in ascending order, whichever way it was marked.
void OrderRows(BlockMark& start, BlockMark& end) {
    if (end.Row != -1 && end.Row < start.Row)
        std::swap(start, end);
}

// After rows from `start` on were removed: the caret goes to the block's start, and the
// view shows it with the top row no further down than the caret's row.
void SettleAfterRowRemoval(WindowId window, const BlockMark& start) {
    View.CaretColumn = std::max<std::int16_t>(0, start.Column);
    View.CurrentRow = std::min(start.Row, Store.LastRow);
    View.CaretScreenRow = start.ScreenRow;
    ShowCaretPosition();
    ClearBlock();
    if (View.CaretScreenRow < 0 || View.CaretScreenRow > View.CurrentRow)
        View.CaretScreenRow =
            static_cast<std::int16_t>(std::min<RowIndex>(View.CurrentRow, View.LastScreenRow));
    if (View.CaretScreenRow > View.LastScreenRow)
        View.CaretScreenRow = View.LastScreenRow;
    RowIndex top = View.CurrentRow - View.CaretScreenRow;
    PaintRows(window, top, View.LastScreenRow, View.ScreenColumns, 0);
}

void PaintFromCaretRow(WindowId window) {
    PaintRows(window, View.CurrentRow, View.LastScreenRow, View.ScreenColumns,
              View.CaretScreenRow);
}

} // namespace

bool BlockBufferHasMarks() {
    return BlockBuffer.CopyMarks.IsSet() || BlockBuffer.CutMarks.IsSet();
}

void ForgetCutRows() {
    if (BlockBuffer.CutMarks.End.Row != -1)
        BlockBuffer.CutMarks.Clear();
    if (BlockBuffer.CopyMarks.End.Row != -1)
        BlockBuffer.CopyMarks.Clear();
}

void CommandCut(WindowId window) {
    UndoStepScope step;
    if (Store.ViewOnly || View.BlockStart.Row == -1)
        return;
    if (View.NcMode)
        NcBlockToText();
    BlockMark start = View.BlockStart, end = View.BlockEnd;
    OrderRows(start, end);
    if (!BlockInsideRow(start, end) && !BlockOfRows(start, end))
        return;
    if (BlockInsideRow(start, end)) {
        // Text of a row too long to be shown whole cannot be cut; the block buffer keeps
        // what it held.
        ReadRow(View.CurrentRow);
        if (Store.RowOverlong) {
            Plat().Beep(BEEP_EXCLAMATION);
            return;
        }
    }
    BlockBuffer.CutMarks = {start, end};
    ClearCopyMarks();
    ShowCaretPosition();
    if (BlockInsideRow(start, end)) {
        ReadRow(View.CurrentRow);
        CutTextInRow(View.CurrentRow);
        View.CaretColumn = start.Column;
        PlaceCaret();
        ClearBlock();
        PaintFromCaretRow(window);
        SetCaretVisible(true);
        UpdateMenuState(window);
        return;
    }
    RowIndex n = end.Row - start.Row + 1;
    CursorKind previous = BeginWaitCursor();
    CopyRowsToCutFile(start.Row, n);
    DeleteRows(start.Row, n);
    EndWaitCursor(previous);
    SettleAfterRowRemoval(window, start);
    Store.Modified = 1;
    ResetScrollBar(window);
    SetCaretVisible(true);
    UpdateMenuState(window);
}

void CommandCopy(WindowId window) {
    if (View.BlockStart.Row == -1)
        return;
    CursorKind previous = BeginWaitCursor();
    std::int16_t startColumn = View.BlockStart.Column, endColumn = View.BlockEnd.Column;
    if (View.NcMode)
        NcBlockToText();
    BlockMark start = View.BlockStart, end = View.BlockEnd;
    OrderRows(start, end);
    BlockBuffer.CopyMarks = {start, end};
    ClearCutMarks();
    if (end.ScreenRow != -1 && end.Row != -1)
        CopyRowsToCutFile(start.Row, end.Row - start.Row + 1);
    View.BlockStart.Column = startColumn;
    View.BlockEnd.Column = endColumn;
    EndWaitCursor(previous);
    UpdateMenuState(window);
}

void CommandPaste(WindowId window) {
    UndoStepScope step; // with the marked block it replaces
    if (Store.ViewOnly)
        return;
    if (View.BlockMarking)
        SendCommand(IDM_DELETE);
    bool fromCopy = BlockBuffer.CopyMarks.IsSet();
    const BlockMarks& marks = fromCopy ? BlockBuffer.CopyMarks : BlockBuffer.CutMarks;
    if (!marks.IsSet())
        return;
    if (marks.End.Row == -1) {
        if (fromCopy)
            PasteCopiedText(View.CurrentRow);
        else
            PasteCutText(View.CurrentRow);
        PaintFromCaretRow(window);
        return;
    }
    CursorKind previous = BeginWaitCursor();
    RowIndex n = marks.End.Row - marks.Start.Row + 1;
    InsertBlankRows(View.CurrentRow, n);
    PasteRowsFromCutFile(View.CurrentRow, marks.Start.Row, marks.End.Row);
    ResetScrollBar(window);
    EndWaitCursor(previous);
    PaintFromCaretRow(window);
    Store.Modified = 1;
    SetCaretVisible(true);
}

void CommandDelete(WindowId window) {
    UndoStepScope step;
    if (Store.ViewOnly)
        return;
    if (View.BlockStart.Row == -1) {
        SendToMain(WM_KEYDOWN, VK_DELETE, 1);
        return;
    }
    if (View.NcMode)
        NcBlockToText();
    BlockMark start = View.BlockStart, end = View.BlockEnd;
    OrderRows(start, end);
    if (BlockInsideRow(start, end)) {
        View.BlockStart = start;
        View.BlockEnd = end;
        DeleteTextInRow(View.CurrentRow);
        View.CaretColumn = start.Column;
        PlaceCaret();
        ClearBlock();
        PaintFromCaretRow(window);
        SetCaretVisible(true);
        return;
    }
    if (!BlockOfRows(start, end)) {
        ClearBlock();
        return;
    }
    CursorKind previous = BeginWaitCursor();
    DeleteRows(start.Row, end.Row - start.Row + 1);
    EndWaitCursor(previous);
    SettleAfterRowRemoval(window, start);
    Store.Modified = 1;
    SetCaretVisible(true);
    ResetScrollBar(window);
}

void CommandBackspace(WindowId) {
    if (View.BlockStart.Row < 0)
        SendToMain(WM_CHAR, 8, 1);
    else
        SendCommand(IDM_DELETE);
}

} // namespace vantor

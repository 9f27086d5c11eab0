// The Edit menu's block commands. Each takes the block as the view defines it
// (CurrentBlock): the rows and characters that the screen shows marked, in file order
// whichever way they were marked. A block none of whose rows is on screen is not edited.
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

RowIndex TopRow() { return View.CurrentRow - View.CaretScreenRow; }

bool MarksNothing(const MarkedBlock &block) {
    return block.Kind == BlockKind::None ||
           (block.Kind == BlockKind::InRow && block.FromColumn >= block.ToColumn);
}

// A block scrolled out of view is left alone: the command beeps and the block stays marked.
bool RefusedOffScreen(const MarkedBlock &block) {
    if (BlockOnScreen(block))
        return false;
    Plat().Beep(BEEP_EXCLAMATION);
    return true;
}

BlockMarks MarksOf(const MarkedBlock &block) {
    BlockMarks marks{block.Start, block.End};
    if (block.Kind == BlockKind::InRow)
        marks.End.Row = marks.End.ScreenRow = -1;
    return marks;
}

void PaintFromCaretRow(WindowId window) {
    PaintRows(window, View.CurrentRow, View.LastScreenRow, View.ScreenColumns, View.CaretScreenRow);
}

// After characters of a row were removed: the caret stands where they were, in their row.
void SettleAfterTextRemoval(WindowId window, const MarkedBlock &block) {
    RowIndex top = TopRow();
    MoveCaretTo(block.FirstRow, std::clamp<RowIndex>(block.FirstRow - top, 0, View.LastScreenRow));
    MoveCaretToColumn(ShownColumnOf(block.FirstRow, block.FromColumn));
    ClearBlock();
    PaintFromCaretRow(window);
    PlaceCaret();
    ShowCaretPosition();
    SetCaretVisible(true);
}

// After rows from `start` on were removed: the caret goes to the block's start, and the
// view shows it with the top row no further down than the caret's row.
void SettleAfterRowRemoval(WindowId window, const BlockMark &start) {
    RowIndex top = TopRow();
    RowIndex row = std::min(start.Row, Store.LastRow);
    MoveCaretToColumn(std::max<std::int16_t>(0, start.Column));
    ClearBlock();
    top = std::clamp<RowIndex>(top, row - View.LastScreenRow, row);
    MoveCaretTo(row, row - std::max<RowIndex>(0, top));
    RepaintView(window);
    PlaceCaret();
    ShowCaretPosition();
}

void CutInRow(WindowId window, const MarkedBlock &block) {
    // Text of a row too long to be shown whole cannot be cut; the block buffer keeps what it
    // held.
    if (ReadRowText(block.FirstRow).Overlong) {
        Plat().Beep(BEEP_EXCLAMATION);
        return;
    }
    SetCutMarks(MarksOf(block));
    ClearCopyMarks();
    CutTextInRow(block.FirstRow);
    OfferTextToDesktop(BlockBuffer.CutText);
    SettleAfterTextRemoval(window, block);
}

void CutRows(WindowId window, const MarkedBlock &block) {
    SetCutMarks(MarksOf(block));
    ClearCopyMarks();
    RowIndex n = block.LastRow - block.FirstRow + 1;
    CursorKind previous = BeginWaitCursor();
    if (!CopyRowsToCutFile(block.FirstRow, n)) {
        // Rows that did not reach the cut file stay where they are, and there is nothing
        // to paste.
        ClearCutMarks();
        EndWaitCursor(previous);
        return;
    }
    DeleteRows(block.FirstRow, n);
    EndWaitCursor(previous);
    SettleAfterRowRemoval(window, block.Start);
    MarkModified();
    ResetScrollBar(window);
    SetCaretVisible(true);
}

} // namespace

bool BlockBufferHasMarks() { return BlockBuffer.CopyMarks.IsSet() || BlockBuffer.CutMarks.IsSet(); }

void ForgetCutRows() {
    if (BlockBuffer.CutMarks.End.Row != -1)
        ClearCutMarks();
    if (BlockBuffer.CopyMarks.End.Row != -1)
        DropCopyMarks();
}

void CommandCut(WindowId window) {
    UndoStepScope step;
    if (Store.ViewOnly)
        return;
    MarkedBlock shown = CurrentBlock();
    if (MarksNothing(shown) || RefusedOffScreen(shown))
        return;
    MarkedBlock block = CurrentBlockInText();
    if (block.Kind == BlockKind::InRow)
        CutInRow(window, block);
    else
        CutRows(window, block);
    UpdateMenuState(window);
}

void CommandCopy(WindowId window) {
    MarkedBlock shown = CurrentBlock();
    if (shown.Kind == BlockKind::None)
        return;
    CursorKind previous = BeginWaitCursor();
    MarkedBlock block = CurrentBlockInText();
    SetCopyMarks(MarksOf(block));
    ClearCutMarks();
    if (block.Kind == BlockKind::Rows) {
        if (!CopyRowsToCutFile(block.FirstRow, block.LastRow - block.FirstRow + 1))
            DropCopyMarks(); // nothing whole to paste
    } else {
        CopyTextInRow(block.FirstRow);
        OfferTextToDesktop(BlockBuffer.CopyText);
    }
    EndWaitCursor(previous);
    UpdateMenuState(window);
}

void CommandPaste(WindowId window) {
    UndoStepScope step; // with the marked block it replaces
    if (Store.ViewOnly)
        return;
    if (View.BlockMarking && CurrentBlock().Kind != BlockKind::None)
        SendCommand(IDM_DELETE);
    // Marks left by a scroll (or a block that could not be replaced) would point at other
    // rows once rows are pasted above them: they end here.
    if (View.BlockStart.IsSet())
        ClearBlock();
    // Text another program put on the desktop's clipboard comes before the block buffer's.
    if (PasteDesktopText(View.CurrentRow)) {
        PaintFromCaretRow(window);
        return;
    }
    bool fromCopy = BlockBuffer.CopyMarks.IsSet();
    const BlockMarks &marks = fromCopy ? BlockBuffer.CopyMarks : BlockBuffer.CutMarks;
    if (!marks.IsSet())
        return;
    if (marks.End.Row == -1) {
        if (fromCopy)
            PasteCopiedText(View.CurrentRow);
        else
            PasteCutText(View.CurrentRow);
        ResetScrollBar(window);
        PaintFromCaretRow(window);
        return;
    }
    CursorKind previous = BeginWaitCursor();
    RowIndex n = marks.End.Row - marks.Start.Row + 1;
    // Rows that could not be made (a work file could not be written; the user was told) are
    // not pasted over the rows that are there.
    RowIndex top = TopRow();
    if (InsertBlankRows(View.CurrentRow, n)) {
        PasteRowsFromCutFile(View.CurrentRow, marks.Start.Row, marks.End.Row);
        // The caret goes to the end of the pasted rows: the start of the row after them.
        RowIndex after = std::min<RowIndex>(View.CurrentRow + n, Store.LastRow);
        if (after - top > View.LastScreenRow)
            top = after - View.LastScreenRow;
        MoveCaretTo(after, static_cast<int>(after - top));
        MoveCaretToColumn(0);
    }
    ResetScrollBar(window);
    EndWaitCursor(previous);
    PaintRows(window, top, View.LastScreenRow, View.ScreenColumns, 0);
    MarkModified();
    SetCaretVisible(true);
}

void CommandDelete(WindowId window) {
    UndoStepScope step;
    if (Store.ViewOnly)
        return;
    MarkedBlock shown = CurrentBlock();
    if (shown.Kind == BlockKind::None) {
        SendToMain(WM_KEYDOWN, VK_DELETE, 1);
        return;
    }
    if (MarksNothing(shown)) {
        ClearBlock();
        return;
    }
    if (RefusedOffScreen(shown))
        return;
    MarkedBlock block = CurrentBlockInText();
    if (block.Kind == BlockKind::InRow) {
        DeleteTextInRow(block.FirstRow);
        SettleAfterTextRemoval(window, block);
        return;
    }
    CursorKind previous = BeginWaitCursor();
    DeleteRows(block.FirstRow, block.LastRow - block.FirstRow + 1);
    EndWaitCursor(previous);
    SettleAfterRowRemoval(window, block.Start);
    MarkModified();
    SetCaretVisible(true);
    ResetScrollBar(window);
}

void CommandBackspace(WindowId) {
    if (CurrentBlock().Kind == BlockKind::None)
        SendToMain(WM_CHAR, 8, 1);
    else
        SendCommand(IDM_DELETE);
}

} // namespace vantor

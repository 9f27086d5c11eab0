#include "app/undo_commands.h"

#include "app/main_window.h"
#include "store/line_store.h"
#include "store/undo.h"
#include "view/view.h"

#include <algorithm>

namespace vantor {

namespace {

// The caret goes to where the change was, its row and column; the screen stays where it is
// when the row is on it, otherwise the row is shown a few rows below the top.
void ShowChangedRow(WindowId window, RowIndex row, int column) {
    RowIndex top = std::max<RowIndex>(0, View.CurrentRow - View.CaretScreenRow);
    if (row < top || row > top + View.LastScreenRow)
        top = std::max<RowIndex>(0, row - std::min<RowIndex>(3, View.LastScreenRow));
    MoveCaretTo(row, row - top);
    MoveCaretToColumn(ShownColumnOf(row, column));
    ClearBlock();
    ResetScrollBar(window);
    PaintRows(window, top, View.LastScreenRow, View.ScreenColumns, 0);
    PlaceCaret();
    ShowCaretPosition();
    SetCaretVisible(true);
}

void Step(WindowId window, bool undo) {
    if (Store.ViewOnly || !Store.FileOpen)
        return;
    CursorKind previous = BeginWaitCursor();
    int column = 0;
    RowIndex row = undo ? UndoStep(&column) : RedoStep(&column);
    EndWaitCursor(previous);
    if (row >= 0)
        ShowChangedRow(window, row, column);
    UpdateMenuState(window);
}

} // namespace

void CommandUndo(WindowId window) { Step(window, true); }
void CommandRedo(WindowId window) { Step(window, false); }

} // namespace vantor

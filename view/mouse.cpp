// The mouse: a click places the caret, a drag with the left button marks a block, and the
// drag timer scrolls the view while the pointer is above or below the text.
#include "platform/status_line.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <algorithm>

namespace vantor {

using namespace view_detail;

namespace {

// Integer division rounding down, so that a point above or left of the grid is outside it.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct CellPoint {
    int screenColumn; // column on screen
    int screenRow;
    int column; // text column (sideways scrolling applied)
};

CellPoint CellOf(LPARAM lParam) {
    int x = SignedLow(lParam), y = SignedHigh(lParam);
    CellPoint p;
    p.screenColumn = FloorDiv(x, std::max(1, View.CellWidth));
    p.screenRow = FloorDiv(y, std::max(1, View.CellHeight));
    p.column = std::min(p.screenColumn + View.HScrollColumn, LastCaretColumn());
    return p;
}

// Moves the caret to a screen row, never past the rows 0..LastRow.
void MoveCaretToScreenRow(int screenRow) {
    MutableView.CurrentRow += screenRow - View.CaretScreenRow;
    MutableView.CaretScreenRow = S16(screenRow);
    if (View.CurrentRow > Store.LastRow) {
        MutableView.CaretScreenRow =
            S16(std::max<RowIndex>(0, View.CaretScreenRow - (View.CurrentRow - Store.LastRow)));
        MutableView.CurrentRow = Store.LastRow;
    }
    if (View.CurrentRow < 0) {
        MutableView.CaretScreenRow = S16(View.CaretScreenRow - View.CurrentRow);
        MutableView.CurrentRow = 0;
    }
}

void WriteBackForMouse(WindowId window) {
    if (Store.PendingRow == -1)
        return;
    CommitPendingRow();
    PaintFromRow(window, View.CurrentRow);
}

void SetMark(BlockMark &mark, int column, int screenRow, RowIndex row) {
    mark.Column = S16(column);
    mark.ScreenRow = S16(screenRow);
    mark.Row = row;
}

void PaintBlockOverView(WindowId window) {
    PaintBlockChange(window, TopRow(), View.LastScreenRow, View.ScreenColumns, 0);
}

// The drag marks: columns follow the pointer within a row, rows follow it over rows; the row
// under the pointer is part of the block, as in other desktop editors.
void DragTo(WindowId window, const CellPoint &p) {
    if (View.BlockEnd.Row != -1 && View.BlockEnd.Row < View.BlockStart.Row)
        SwapBlockEnds();
    MoveCaretToScreenRow(p.screenRow);
    MutableView.CaretColumn = S16(SnapColumn(View.CurrentRow, p.column));
    if (View.BlockStart.Column < View.CaretColumn) {
        MutableView.BlockEnd.Column = View.CaretColumn;
    } else {
        if (View.BlockEnd.Column < View.BlockStart.Column)
            MutableView.BlockEnd.Column = View.BlockStart.Column;
        MutableView.BlockStart.Column = View.CaretColumn;
    }
    if (View.CaretScreenRow != View.BlockStart.ScreenRow) {
        RowIndex row = View.CurrentRow;
        if (View.CaretScreenRow < View.PrevMouseScreenRow) {
            // Leaving the row of the press upward: the marks run from the row above it,
            // however far the first move went.
            if (View.BlockEnd.Row == -1)
                SetMark(MutableView.BlockEnd, View.BlockStart.Column, View.BlockStart.ScreenRow - 1,
                        View.BlockStart.Row - 1);
            if (row < View.BlockStart.Row || row > View.BlockEnd.Row)
                SetMark(MutableView.BlockStart, View.CaretColumn, View.CaretScreenRow, row);
            else
                SetMark(MutableView.BlockEnd, View.CaretColumn, View.CaretScreenRow, row);
        } else if (View.BlockStart.Row <= row && row < View.BlockEnd.Row) {
            StartBlockAtCaret();
        } else {
            SetMark(MutableView.BlockEnd, View.CaretColumn, View.CaretScreenRow, row);
        }
        PaintBlockOverView(window);
    }
    ShowCaretPosition();
}

} // namespace

void OnMouseDown(WindowId window, WPARAM, LPARAM lParam) {
    CellPoint p = CellOf(lParam);
    WriteBackForMouse(window);
    if (View.BlockMarking) {
        EndMarking(window);
    } else {
        DropHiddenMarks();
        SetCaretVisible(false);
    }
    if (p.screenColumn >= 0 && p.screenColumn <= View.ScreenColumns && p.screenRow >= 0 &&
        p.screenRow <= View.LastScreenRow) {
        MoveCaretToScreenRow(p.screenRow);
        // A click on a wide character's second cell puts the caret after it.
        MutableView.CaretColumn = S16(SnapColumn(View.CurrentRow, p.column));
    }
    // A drag compares its moves with the row of the press, not with where the caret was.
    MutableView.PrevMouseScreenRow = View.CaretScreenRow;
    ShowCaretPosition();
    if (!View.BlockMarking)
        PlaceCaret();
}

void OnMouseMove(WindowId window, WPARAM keys, LPARAM lParam) {
    CellPoint p = CellOf(lParam);
    bool leftAlone = keys == MK_LBUTTON;
    if (leftAlone && !View.BlockMarking && View.MovedSinceOpen) {
        Plat().CaptureMouse();
        StartBlockAtCaret();
    }
    MutableView.MovedSinceOpen = true;
    if (View.BlockMarking && leftAlone && p.screenColumn >= 0 &&
        p.screenColumn <= View.ScreenColumns) {
        if (p.screenRow < 0 || p.screenRow > View.LastScreenRow) {
            if (p.screenRow > View.LastScreenRow && View.CaretScreenRow == View.LastScreenRow &&
                View.CurrentRow < Store.LastRow) {
                MutableView.CurrentRow += 1;
                SetMark(MutableView.BlockEnd, View.BlockEnd.Column, View.CaretScreenRow,
                        View.CurrentRow);
                RepaintView(window);
                SyncMarkScreenRows();
            }
            PlaceCaret();
            return;
        }
        DragTo(window, p);
    }
    if (View.BlockMarking && View.BlockEnd.Row == -1 && View.BlockStart.Row != -1) {
        if (!View.NcMode) {
            PaintOneRow(window, View.BlockStart.Row);
        } else {
            // In the NC layout a drag marks whole rows at once.
            StartBlockAtCaret();
            MutableView.BlockEnd.Row = View.BlockStart.Row;
            MutableView.BlockEnd.ScreenRow = View.CaretScreenRow;
            PaintBlockOverView(window);
        }
    }
    SyncMarkScreenRows();
    MutableView.PrevMouseScreenRow = View.CaretScreenRow;
}

void OnMouseUp(WindowId window, WPARAM, LPARAM) {
    WriteBackForMouse(window);
    if (View.BlockMarking) {
        const BlockMark &a = View.BlockStart;
        const BlockMark &b = View.BlockEnd;
        bool rows = b.Row != -1;
        bool columns = b.Row == -1 && b.Column != -1 && b.Column != a.Column;
        if (!(a.Row == b.Row && a.Column == b.Column))
            PaintFromRow(window, View.CurrentRow);
        PlaceCaret();
        if (a.Row == -1 || !(rows || columns)) {
            // A click without a drag: nothing stays marked.
            ClearBlock();
            PaintOneRow(window, View.CurrentRow);
        }
    }
    if (!View.BlockMarking) {
        PlaceCaret();
        SetCaretVisible(true);
    }
    ShowCaretPosition();
    KeepCaretInView(window);
}

void AutoScrollTick(WindowId window, int, LPARAM screenPos) {
    int y = SignedHigh(screenPos);
    Rect client = Plat().ClientRectOnScreen();
    int textBottom = client.top + (View.LastScreenRow + 1) * View.CellHeight;
    if (y < client.top && View.CurrentRow >= 1) {
        if (View.CaretScreenRow > 0)
            MutableView.CurrentRow -= View.CaretScreenRow;
        else
            MutableView.CurrentRow -= 1;
        MutableView.CaretScreenRow = 0;
        MutableView.BlockStart.Row = View.CurrentRow;
        MutableView.BlockStart.ScreenRow = 0;
        RepaintView(window);
        SyncMarkScreenRows();
    } else if (y >= textBottom && View.CurrentRow < Store.LastRow) {
        RowIndex step =
            View.CaretScreenRow < View.LastScreenRow ? View.LastScreenRow - View.CaretScreenRow : 1;
        step = std::min<RowIndex>(step, Store.LastRow - View.CurrentRow);
        MutableView.CurrentRow += step;
        MutableView.CaretScreenRow =
            S16(std::min<RowIndex>(View.CaretScreenRow + step, View.LastScreenRow));
        SetMark(MutableView.BlockEnd, View.BlockEnd.Column, View.CaretScreenRow, View.CurrentRow);
        RepaintView(window);
        SyncMarkScreenRows();
    }
    PlaceCaret();
    ShowCaretPosition();
}

} // namespace vantor

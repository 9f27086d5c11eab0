// Caret movement keys with their Shift marking, and the scroll bar messages.
#include "platform/status_line.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <algorithm>

namespace vantor {

using namespace view_detail;

namespace {

BlockMark CaretMark() {
    BlockMark m;
    m.Column = View.CaretColumn;
    m.ScreenRow = View.CaretScreenRow;
    m.Row = View.CurrentRow;
    return m;
}

// Marking by keyboard starts a new block: marks left from an earlier block are dropped.
void BeginKeyMarking() {
    MutableView.BlockStart.Clear();
    MutableView.BlockEnd.Clear();
    MutableView.BlockMarking = 1;
    SetCaretVisible(false);
}

// Length of the current row as shown (its NC layout in NC mode).
int ShownLength() {
    if (Store.PendingRow != View.CurrentRow)
        LoadLineBuffer(View.CurrentRow);
    return View.NcMode ? NcLayoutLength(View.LineBuffer)
                       : ShownColumnOfIndex(LineText(), TextLength(View.LineBuffer));
}

// The column of the character after or before the caret's (past the text, the next or the
// previous column).
int StepColumn(int step) {
    if (View.Encoding == TextEncoding::Latin1)
        return View.CaretColumn + step;
    if (Store.PendingRow != View.CurrentRow)
        LoadLineBuffer(View.CurrentRow);
    if (View.NcMode) {
        if (IsAscii(LineText()))
            return View.CaretColumn + step;
        BuildNcColumnMap();
        return SkipInsideCharacter(View.CaretColumn + step, step);
    }
    std::string_view text = LineText();
    auto at = static_cast<size_t>(IndexOfShownColumn(text, View.CaretColumn));
    size_t to =
        step > 0 ? NextCharStart(text, at, View.Encoding) : PrevCharStart(text, at, View.Encoding);
    return ShownColumnOfIndex(text, static_cast<int>(to));
}

// One row down, scrolling the view when the caret is on the bottom row. True when scrolled.
bool StepDown() {
    MutableView.CurrentRow += 1;
    if (View.CaretScreenRow < View.LastScreenRow) {
        MutableView.CaretScreenRow = S16(View.CaretScreenRow + 1);
        return false;
    }
    return true;
}

void KeyLeft(WindowId window, bool shift, bool starting) {
    if (starting) {
        BeginKeyMarking();
        MutableView.BlockEnd.Column = View.CaretColumn;
    }
    if (shift && View.BlockEnd.Row != -1)
        return;
    MutableView.CaretColumn = S16(std::max(0, StepColumn(-1)));
    if (shift) {
        StartBlockAtCaret();
        PaintOneRow(window, View.CurrentRow);
    }
}

void KeyRight(WindowId window, bool shift, bool starting) {
    if (starting) {
        BeginKeyMarking();
        StartBlockAtCaret();
    }
    if (shift && View.BlockEnd.Row != -1)
        return;
    MutableView.CaretColumn = S16(std::min(LastCaretColumn(), StepColumn(1)));
    if (shift) {
        MutableView.BlockEnd.Column = View.CaretColumn;
        PaintOneRow(window, View.CurrentRow);
    }
}

void KeyHome(WindowId window, bool shift, bool ctrl, bool starting) {
    if (starting) {
        BeginKeyMarking();
        MutableView.BlockEnd.Column = View.CaretColumn;
    }
    // Shift+Home marks within a row: a block of whole rows stays as it is (as with Left).
    if (shift && !ctrl && View.BlockEnd.Row != -1)
        return;
    if (shift && ctrl && View.BlockEnd.Row == -1) {
        // Ctrl+Shift+Home marks whole rows: from the first row to the caret's row.
        MutableView.BlockEnd.Row = View.CurrentRow;
        MutableView.BlockEnd.ScreenRow = View.CaretScreenRow;
    }
    MutableView.CaretColumn = 0;
    if (ctrl) {
        MutableView.CurrentRow = 0;
        MutableView.CaretScreenRow = 0;
    }
    if (shift)
        StartBlockAtCaret();
    if (ctrl)
        PaintRows(window, 0, View.LastScreenRow, View.ScreenColumns, 0);
    else if (shift)
        PaintFromRow(window, View.BlockStart.Row);
}

void KeyEnd(WindowId window, bool shift, bool ctrl, bool starting) {
    if (starting) {
        BeginKeyMarking();
        StartBlockAtCaret();
    }
    if (shift && !ctrl && View.BlockEnd.Row != -1)
        return;
    if (ctrl) {
        MutableView.CurrentRow = Store.LastRow;
        MutableView.CaretScreenRow = S16(std::min<RowIndex>(Store.LastRow, View.LastScreenRow));
    }
    MutableView.CaretColumn = S16(ShownLength());
    if (shift) {
        if (ctrl)
            MutableView.BlockEnd = CaretMark();
        else
            MutableView.BlockEnd.Column = View.CaretColumn;
    }
    if (ctrl)
        RepaintView(window);
    else if (shift)
        PaintFromRow(window, View.BlockStart.Row);
}

void KeyUp(WindowId window, bool shift, bool starting) {
    if (View.CurrentRow <= 0)
        return;
    if (starting) {
        BeginKeyMarking();
        MutableView.BlockEnd.Column = S16(View.CaretColumn - 1);
        MutableView.BlockEnd.ScreenRow = S16(View.CaretScreenRow - 1);
        MutableView.BlockEnd.Row = View.CurrentRow - 1;
    }
    MutableView.CurrentRow -= 1;
    MutableView.CaretScreenRow = S16(std::max(0, View.CaretScreenRow - 1));
    if (!shift) {
        if (View.CaretScreenRow == 0)
            RepaintView(window);
        return;
    }
    RowIndex row = View.CurrentRow;
    bool outside =
        View.BlockStart.Row == -1 || row < View.BlockStart.Row || row > View.BlockEnd.Row;
    if (outside) {
        if (View.CaretColumn == 0) {
            MutableView.BlockStart.Row = row;
            MutableView.BlockStart.ScreenRow = View.CaretScreenRow;
        } else {
            StartBlockAtCaret();
            MutableView.BlockEnd.Row += 1;
            MutableView.BlockEnd.ScreenRow = S16(View.BlockEnd.ScreenRow + 1);
            MutableView.CaretColumn = 0;
        }
    } else {
        MutableView.BlockEnd.Row -= 1;
        MutableView.BlockEnd.ScreenRow = S16(View.BlockEnd.ScreenRow - 1);
        MutableView.BlockEnd.Column = View.CaretColumn;
        if (View.BlockEnd.Row < View.BlockStart.Row)
            ClearBlock();
    }
    if (View.CaretScreenRow == 0)
        RepaintView(window);
    else
        PaintFromRow(window, View.CurrentRow);
}

void KeyDown(WindowId window, bool shift, bool starting) {
    if (View.CurrentRow + 1 > Store.LastRow)
        return;
    if (starting) {
        BeginKeyMarking();
        StartBlockAtCaret();
    }
    RowIndex previous = View.CurrentRow;
    bool scrolled = StepDown();
    if (shift) {
        RowIndex row = View.CurrentRow;
        bool below =
            View.BlockStart.Row != -1 && row > View.BlockStart.Row && row > View.BlockEnd.Row;
        if (!below) {
            StartBlockAtCaret();
        } else if (View.CaretColumn == 0) {
            if (previous == View.BlockEnd.Row) {
                ClearBlock();
            } else {
                MutableView.BlockEnd.Column = View.CaretColumn;
                MutableView.BlockEnd.ScreenRow = S16(View.CaretScreenRow - 1);
                MutableView.BlockEnd.Row = row - 1;
            }
        } else {
            // Marked from inside a row: that row and this one are marked, and the caret goes
            // on to the start of the next row, below the block.
            MutableView.BlockEnd = CaretMark();
            MutableView.CaretColumn = 0;
            if (View.CurrentRow + 1 <= Store.LastRow)
                scrolled = StepDown() || scrolled;
        }
    }
    if (scrolled)
        RepaintView(window);
    else if (shift)
        PaintFromRow(window, View.CurrentRow - 2);
}

void KeyPageUp(WindowId window, bool shift, bool starting) {
    RowIndex top = TopRow();
    RowIndex newTop = top - View.LastScreenRow - 1;
    if (newTop < 1)
        newTop = 0;
    if (starting) {
        BeginKeyMarking();
        MutableView.BlockEnd = CaretMark();
    }
    // Page Up with the first row already on top goes to the first row.
    if (newTop == 0 && top == 0)
        MutableView.CaretScreenRow = 0;
    MutableView.LastPageUpTop = newTop;
    MutableView.CurrentRow = std::min(newTop + View.CaretScreenRow, Store.LastRow);
    if (shift)
        StartBlockAtCaret();
    RepaintView(window);
}

void KeyPageDown(WindowId window, bool shift, bool starting) {
    if (View.LastScreenRow >= Store.LastRow)
        return;
    if (starting) {
        BeginKeyMarking();
        StartBlockAtCaret();
    }
    RowIndex newTop = TopRow() + View.LastScreenRow + 1;
    newTop = std::min<RowIndex>(newTop, Store.LastRow - View.LastScreenRow + 1);
    // The scroll bar may have left the top below the last full page: never page back up.
    newTop = std::max(newTop, TopRow());
    MutableView.LastPageUpTop = newTop;
    if (newTop == Store.LastRow) {
        MutableView.CaretScreenRow = 0;
        MutableView.CurrentRow = newTop;
    } else {
        MutableView.CurrentRow = newTop + View.CaretScreenRow;
        if (View.CurrentRow > Store.LastRow) {
            MutableView.CaretScreenRow = S16(Store.LastRow - newTop);
            MutableView.CurrentRow = Store.LastRow;
        }
    }
    if (shift)
        MutableView.BlockEnd = CaretMark();
    RepaintView(window);
}

} // namespace

void MovementKey(WindowId window, int key, bool shift, bool ctrl) {
    CommitPendingRow();
    bool starting = shift && !View.BlockMarking;
    switch (key) {
    case VK_LEFT:
        KeyLeft(window, shift, starting);
        break;
    case VK_RIGHT:
        KeyRight(window, shift, starting);
        break;
    case VK_HOME:
        KeyHome(window, shift, ctrl, starting);
        break;
    case VK_END:
        KeyEnd(window, shift, ctrl, starting);
        break;
    case VK_UP:
        KeyUp(window, shift, starting);
        break;
    case VK_DOWN:
        KeyDown(window, shift, starting);
        break;
    case VK_PRIOR:
        KeyPageUp(window, shift, starting);
        break;
    case VK_NEXT:
        KeyPageDown(window, shift, starting);
        break;
    default:
        break;
    }
    SyncMarkScreenRows();
    ShowScrollPos();
}

// ---- scroll bars -----------------------------------------------------------------------

void OnVScroll(WindowId window, WPARAM wParam, LPARAM) {
    CommitPendingRow();
    int code = LowWord(wParam);
    int position = HighWord(wParam);
    switch (code) {
    case SB_LINEUP:
    case SB_LINEDOWN:
        if (code == SB_LINEUP && View.CurrentRow != 0 && TopRow() > 0) {
            MutableView.CurrentRow -= 1;
            RepaintView(window);
        } else if (code == SB_LINEDOWN && View.CurrentRow < Store.LastRow) {
            MutableView.CurrentRow += 1;
            RepaintView(window);
        }
        PlaceCaret();
        ShowCaretPosition();
        ShowScrollPos();
        ShowTopRowPage();
        break;
    case SB_PAGEUP:
        SendToMain(WM_KEYDOWN, VK_PRIOR, 1);
        break;
    case SB_PAGEDOWN:
        SendToMain(WM_KEYDOWN, VK_NEXT, 1);
        break;
    case SB_THUMBTRACK: // the text follows the thumb while it is dragged
    case SB_THUMBPOSITION: {
        RowIndex top = TopRowForScrollPos(position);
        MutableView.CurrentRow = top + View.CaretScreenRow;
        if (View.CurrentRow > Store.LastRow) {
            MutableView.CurrentRow = Store.LastRow;
            MutableView.CaretScreenRow = S16(Store.LastRow - top);
        }
        RepaintView(window);
        PlaceCaret();
        ShowCaretPosition();
        break;
    }
    default:
        break;
    }
    SyncMarkScreenRows();
    // The marking ended with the scroll, also when the view could not move.
    if (!View.BlockMarking)
        SetCaretVisible(true);
}

// Sideways scrolling by 16 columns or by a screen width; the caret stays on screen.
void OnHScroll(WindowId window, WPARAM wParam, LPARAM) {
    CommitPendingRow();
    int columns = std::max<int>(1, View.ScreenColumns);
    int first = View.HScrollColumn;
    switch (LowWord(wParam)) {
    case SB_LINELEFT:
        first -= 16;
        break;
    case SB_LINERIGHT:
        first += 16;
        break;
    case SB_PAGELEFT:
        first -= columns;
        break;
    case SB_PAGERIGHT:
        first += columns;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        first = HighWord(wParam);
        break;
    default:
        return;
    }
    first = std::clamp(first, 0, std::max(0, kLastTextColumn + 1 - columns));
    if (first == View.HScrollColumn)
        return;
    MutableView.HScrollColumn = first;
    MutableView.CaretColumn = S16(std::clamp<int>(View.CaretColumn, first, first + columns - 1));
    RepaintView(window);
    PlaceCaret();
    ShowCaretPosition();
}

} // namespace vantor

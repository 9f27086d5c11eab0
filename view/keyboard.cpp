// Keyboard editing of the row under the caret: typing, Enter, Backspace, Tab, Escape, Delete
// and Insert. The row is edited in the view's edit buffer (View.LineBuffer) and stays pending
// until the caret leaves it.
#include "platform/status_line.h"
#include "resources/resources.h"
#include "store/undo.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <algorithm>
#include <cstring>

namespace vantor {

using namespace view_detail;

void MovementKey(WindowId window, int key, bool shift, bool ctrl); // movement.cpp

namespace {

// Typing never makes a row longer than this.
constexpr int kInsertRowLimit = 250;
constexpr int kEditColumnLimit = 251;

// Whether the row in the edit buffer was cut short on reading: its text edits are refused.
bool LineOverlong = false;

// Makes the edit buffer hold the current row: the pending text when it is the pending row.
void LoadCurrentRow() {
    if (Store.PendingRow == View.CurrentRow) {
        LineOverlong = false;
        return;
    }
    CommitPendingRow();
    LineOverlong = LoadLineBuffer(View.CurrentRow).Overlong;
}

void RefuseOverlong() { Plat().Beep(BEEP_EXCLAMATION); }

// Repaints the edited row where it stands; the edit buffer keeps the edit, the row is pending.
void RepaintEditedRow(WindowId window) {
    MarkRowPending(View.CurrentRow);
    PaintOneRow(window, View.CurrentRow);
}

// The bytes a typed character takes in the file's encoding: 0 when it has none there (a
// character past Latin-1 in a Latin-1 file, a control character).
int BytesOfCharacter(int character, char (&bytes)[4]) {
    if (character >= 32 && character <= 127) {
        bytes[0] = static_cast<char>(character);
        return 1;
    }
    if (character < 0xA0)
        return 0;
    if (View.Encoding == TextEncoding::Utf8)
        return EncodeUtf8(static_cast<char32_t>(character), bytes);
    if (character > 0xFF)
        return 0;
    bytes[0] = static_cast<char>(character);
    return 1;
}

// Inserts or overwrites one printable character (its bytes); false when the row limit
// refused it.
bool TypeCharacter(WindowId window, const char *bytes, int size) {
    if (LineOverlong) {
        RefuseOverlong();
        return false;
    }
    int p = EditPosition();
    char *text = MutableView.LineBuffer;
    int length = TextLength(text);
    if (View.OverwriteMode ? p >= kEditColumnLimit
                           : (length >= kInsertRowLimit || p >= kEditColumnLimit))
        return false;
    // Overwriting replaces the whole character under the caret.
    int replaced = 0;
    if (View.OverwriteMode && p < length)
        replaced =
            static_cast<int>(NextCharStart(LineText(), static_cast<size_t>(p), View.Encoding)) - p;
    // A character of several bytes must fit whole: the row's bytes stay within the limit.
    int grown = std::max(p, length) + size - replaced;
    if (size > 1 && grown > (View.OverwriteMode ? kLastTextColumn : kInsertRowLimit)) {
        RefuseOverlong();
        return false;
    }
    if (p > length) {
        // Past the end of the text (never in NC mode): blanks fill the gap.
        std::memset(text + length, ' ', static_cast<size_t>(p - length));
        text[p] = '\0';
        length = p;
    }
    std::memmove(text + p + size, text + p + replaced,
                 static_cast<size_t>(length - p - replaced) + 1);
    std::memcpy(text + p, bytes, static_cast<size_t>(size));
    char c = bytes[0];
    if (c == '(')
        MutableView.CommentTyping = 1;
    else if (c == ')')
        MutableView.CommentTyping = 0;
    MarkModified();
    MarkRowPending(View.CurrentRow);
    if (View.NcMode) {
        BuildNcColumnMap();
        // After the typed character's cells, wherever the layout put it.
        size_t typed = 1;
        int cells = View.Encoding == TextEncoding::Utf8
                        ? CharCells(LineText(), static_cast<size_t>(p), &typed, View.Encoding)
                        : 1;
        MutableView.CaretColumn = S16(View.NcColumnMap[std::min(254, p)] + cells);
    } else {
        MutableView.CaretColumn = S16(ShownColumnOfIndex(LineText(), p + size));
    }
    if (!KeepCaretInView(window))
        RepaintEditedRow(window);
    return true;
}

// Enter splits the row (insert mode) and moves to the next row; Ctrl+Enter deletes the row
// at column 0 or cuts it off at the caret. Ends the message's handling.
void EnterKey(WindowId window, bool withCtrl) {
    int p = EditPosition();
    bool overlong = LineOverlong;
    if (Store.PendingRow != -1) {
        WriteRowText(Store.PendingRow, LineText());
        DropPendingRow();
    }
    bool textChanged = false;
    if (withCtrl && View.CaretColumn == 0) {
        MutableView.BlockStart.Row = View.CurrentRow;
        MutableView.BlockEnd.Row = View.CurrentRow;
        MutableView.BlockStart.ScreenRow = View.CaretScreenRow;
        MutableView.BlockEnd.ScreenRow = View.CaretScreenRow;
        MutableView.BlockStart.Column = 0;
        SendToMain(WM_COMMAND, IDM_DELETE, 0);
        return;
    }
    if (withCtrl) {
        if (overlong) {
            RefuseOverlong();
            return;
        }
        UndoStepScope step;
        if (p < TextLength(View.LineBuffer))
            MutableView.LineBuffer[p] = '\0';
        WriteRowText(View.CurrentRow, LineText());
        // Text left on the final row gets a new empty final row after it.
        if (View.CurrentRow == Store.LastRow && TextLength(View.LineBuffer) > 0)
            SplitRow(View.CurrentRow, TextLength(View.LineBuffer));
        MarkModified();
        textChanged = true;
    } else if (!View.OverwriteMode) {
        if (overlong && p > 0) {
            // Only the start of the row is known here; splitting it would lose its tail.
            RefuseOverlong();
            return;
        }
        if (!SplitRow(View.CurrentRow, p)) {
            // Refused (a work file could not be written; the user was told): the caret
            // stays, on the row as the store holds it.
            LoadLineBuffer(View.CurrentRow);
            PaintFromRow(window, View.CurrentRow);
            PlaceCaret();
            return;
        }
        textChanged = true;
    } else if (View.CurrentRow == Store.LastRow && TextLength(View.LineBuffer) > 0) {
        // The final row got text: it gets a new empty final row to move on to.
        SplitRow(View.CurrentRow, TextLength(View.LineBuffer));
        textChanged = true;
    }
    if (!withCtrl && View.CurrentRow < Store.LastRow) {
        MutableView.CurrentRow += 1;
        MutableView.CaretScreenRow = S16(View.CaretScreenRow + 1);
        MutableView.CaretColumn = 0;
    }
    bool repainted = false;
    if (View.CaretScreenRow > View.LastScreenRow) {
        MutableView.CaretScreenRow = View.LastScreenRow;
        repainted = KeepCaretInView(window);
        if (!repainted)
            RepaintView(window);
        repainted = true;
    } else {
        repainted = KeepCaretInView(window);
        if (!repainted && textChanged)
            PaintFromRow(window, View.CurrentRow - 1);
    }
    SyncMarkScreenRows();
    PlaceCaret();
    ShowCaretPosition();
    MutableView.CommentTyping = 0;
    MutableView.LastEditRow = View.CurrentRow;
    DropPendingRow();
}

void BackspaceKey(WindowId window) {
    int p = EditPosition();
    if (p >= 1) {
        if (LineOverlong) {
            RefuseOverlong();
            return;
        }
        if (View.NcMode)
            MutableView.CaretColumn = S16(View.NcColumnMap[std::min(
                254, static_cast<int>(
                         PrevCharStart(LineText(), static_cast<size_t>(p), View.Encoding)))]);
        else
            MutableView.CaretColumn = S16(ShownColumnOfIndex(
                LineText(), static_cast<int>(PrevCharStart(LineText(), static_cast<size_t>(p),
                                                           ShownEncoding()))));
        SendToMain(WM_KEYDOWN, VK_DELETE, 1);
        return;
    }
    if (View.CurrentRow == 0)
        return;
    if (Store.PendingRow != -1) {
        WriteRowText(Store.PendingRow, LineText());
        DropPendingRow();
    }
    MutableView.CurrentRow -= 1;
    bool topMoved = View.CaretScreenRow == 0;
    if (!topMoved)
        MutableView.CaretScreenRow = S16(View.CaretScreenRow - 1);
    LineOverlong = LoadLineBuffer(View.CurrentRow).Overlong;
    MutableView.CaretColumn =
        S16(View.NcMode ? NcLayoutLength(View.LineBuffer)
                        : ShownColumnOfIndex(LineText(), TextLength(View.LineBuffer)));
    SendToMain(WM_KEYDOWN, VK_DELETE, 1);
    // A refused join did not repaint: the view still has to show its new top row.
    if (topMoved && LineOverlong)
        RepaintView(window);
}

// Blanks up to the next multiple of 5, at least one; stops when a blank is refused.
void TabKey() {
    for (int guard = 0; guard <= kLastTextColumn + 1; ++guard) {
        std::int16_t before = View.CaretColumn;
        SendToMain(WM_CHAR, ' ', 1);
        if (View.CaretColumn == before || View.CaretColumn % 5 == 0)
            return;
    }
}

// Escape (the marking has already ended when a character arrives): true when the handling
// ends here, which it does unless the row is being edited.
bool EscapeKey() {
    if (Store.PendingRow == View.CurrentRow)
        return false;
    PlaceCaret();
    ShowCaretPosition();
    MutableView.LastEditRow = View.CurrentRow;
    return true;
}

void DeleteKey(WindowId window) {
    LoadCurrentRow();
    if (LineOverlong) {
        RefuseOverlong();
        return;
    }
    bool typed = Store.PendingRow == View.CurrentRow;
    int p = EditPosition();
    char *text = MutableView.LineBuffer;
    int n = TextLength(text);
    if (p < n) {
        // The whole character goes, never a piece of it.
        int size =
            static_cast<int>(NextCharStart(LineText(), static_cast<size_t>(p), View.Encoding)) - p;
        std::memmove(text + p, text + p + size, static_cast<size_t>(n - p - size) + 1);
        MarkModified();
        RepaintEditedRow(window);
    } else if (p == n) {
        // Text typed on the row is an undo step of its own, before the join.
        if (typed && View.CurrentRow < Store.LastRow)
            WriteRowText(View.CurrentRow, LineText());
        // The edit buffer takes the joined text: a row still pending is written with it.
        if (JoinRows(View.CurrentRow)) {
            LoadLineBuffer(View.CurrentRow);
            PaintFromRow(window, View.CurrentRow);
        }
    }
    // Past the end of the text, or a join refused: nothing changed.
}

} // namespace

void OnChar(WindowId window, int character, LPARAM lParam) {
    int repeat = std::max(1, LowWord(static_cast<std::uintptr_t>(lParam)));
    bool ctrl = Plat().IsKeyDown(VK_CONTROL);
    if (View.CurrentRow != View.LastEditRow)
        MutableView.CommentTyping = 0;
    if (View.BlockMarking)
        EndMarking(window);
    else
        DropHiddenMarks();
    LoadCurrentRow();
    PlaceCaret();
    for (int k = 0; k < repeat; ++k) {
        if (character == 13 || character == 10) {
            EnterKey(window, character == 10 || ctrl);
            return;
        }
        if (character == 27) {
            if (EscapeKey())
                return;
        } else if (character == 8) {
            BackspaceKey(window);
        } else if (character == 9) {
            TabKey();
        } else if (!ctrl) {
            char bytes[4];
            if (int size = BytesOfCharacter(character, bytes))
                TypeCharacter(window, bytes, size);
            else if (character > 0xFF)
                Plat().Beep(BEEP_EXCLAMATION); // no such character in a Latin-1 file
        }
    }
    // A character that changed no text (a control character, Ctrl with a letter that is no
    // command) leaves the row and the file as they were; the edit buffer still holds the row.
    if (Store.PendingRow == -1)
        LoadCurrentRow();
    KeepCaretInView(window);
    PlaceCaret();
    ShowCaretPosition();
    MutableView.LastEditRow = View.CurrentRow;
}

void OnKeyDown(WindowId window, int virtualKey) {
    bool shift = Plat().IsKeyDown(VK_SHIFT);
    bool ctrl = Plat().IsKeyDown(VK_CONTROL);
    if (View.BlockMarking && !shift && !ctrl)
        EndMarking(window);
    else if (!shift && !ctrl)
        DropHiddenMarks();
    if (!View.BlockMarking)
        PlaceCaret();
    switch (virtualKey) {
    case VK_DELETE:
        if (!Store.ViewOnly)
            DeleteKey(window);
        break;
    case VK_INSERT:
        CommitPendingRow();
        if (!shift && !ctrl)
            MutableView.OverwriteMode = View.OverwriteMode ? 0 : 1;
        break;
    default:
        if (IsMovementKey(virtualKey))
            MovementKey(window, virtualKey, shift, ctrl);
        break;
    }
    if (Store.PendingRow != -1 && Store.PendingRow != View.CurrentRow)
        CommitPendingRow();
    KeepCaretInView(window);
    if (View.BlockMarking)
        SetCaretVisible(false);
    PlaceCaret();
    ShowCaretPosition();
}

} // namespace vantor

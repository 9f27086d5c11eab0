#include "app/main_window.h"
#include "app/app_internal.h"

#include "app/app.h"
#include "app/block_commands.h"
#include "app/changed_file.h"
#include "app/compare_commands.h"
#include "app/file_commands.h"
#include "app/nc_commands.h"
#include "app/print_commands.h"
#include "app/status_line.h"
#include "app/undo_commands.h"
#include "colors/color_dialog.h"
#include "colors/color_table.h"
#include "macros/macros.h"
#include "platform/dialog_library.h"
#include "platform/platform.h"
#include "print/print.h"
#include "resources/resources.h"
#include "search/search.h"
#include "store/journal.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/undo.h"
#include "view/view.h"

#include <algorithm>

namespace vantor {

namespace {

constexpr int kMouseTimer = 1;

bool Recording() { return Macros.MacroRecording != 0; }

// Keys that act on a marked block without deleting it first.
bool KeepsBlock(int key) {
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_ESCAPE || IsMovementKey(key) ||
           (key >= VK_F1 && key <= VK_F24);
}

void OnSize(WindowId window, LPARAM lParam) {
    Rect screen = Plat().ClientRectOnScreen();
    SetViewSize(LowWord(static_cast<std::uintptr_t>(lParam)),
                HighWord(static_cast<std::uintptr_t>(lParam)), screen.top, screen.bottom);
    if (Store.FileOpen)
        FitCaretToView(window);
    if (Plat().HasFocus())
        PlaceCaret();
    if (Store.FileOpen) {
        ResetScrollBar(window);
    } else {
        Plat().SetScrollRange(0, 0, false);
        Plat().SetScrollPos(0, true);
    }
    SendToMain(WM_PAINT);
}

void OnSetFocus() {
    SetCaretVisible(false);
    Plat().DestroyCaret();
    Plat().CreateCaret(std::max(1, View.CellWidth - 6), View.CellHeight);
    if (!Store.FileOpen)
        return;
    PlaceCaret();
    ShowCaretPosition();
    if (Store.PendingRow == -1)
        ReadRow(View.CurrentRow);
    SetCaretVisible(true);
}

// A row typed on the final row gets a new empty final row after it, as before a command.
void CommitPendingRow() { WritePendingRow(true); }

void OnPaint(WindowId window) {
    if (Store.FileOpen) {
        CommitPendingRow();
        ResetScrollBar(window);
        RepaintView(window);
        ShowCaretPosition();
        PlaceCaret();
        if (!View.BlockMarking)
            SetCaretVisible(true);
    } else {
        ClearView(window);
        UpdateMenuState(window);
    }
}

// A later start left a file in the hand-off file: take it (the later start may end now) and
// open it once nothing of ours is running (BusyScope).
void OnHandoffFile() {
    // An editor asking whether to save before it ends leaves the file to the later start,
    // which then opens it itself: taken now, it would go with this editor.
    if (App.Ending) {
        Plat().AcknowledgeHandoff(false);
        return;
    }
    std::string path;
    bool taken = ReadHandoffFile(&path);
    Plat().AcknowledgeHandoff(taken);
    if (taken)
        MutableApp.HandedOverPath = path;
}

void RepaintOrClear(WindowId window) {
    if (Store.FileOpen)
        RepaintView(window);
    else
        ClearView(window);
}

void CommandEnableColors(WindowId window) {
    if (View.ColorChanges || !View.ColorsEnabled) {
        SetColoring(true, false);
        Plat().CheckMenuItem(IDM_COLOR_CHANGES, false);
        Plat().CheckMenuItem(IDM_ENABLE_COLORS, true);
        LoadSettings();
    } else {
        SetColoring(false, false); // Color Changes was off
        Plat().CheckMenuItem(IDM_ENABLE_COLORS, false);
        ClearLetterColors();
    }
    RepaintOrClear(window);
}

void CommandColorChanges(WindowId window) {
    if (!View.ColorsEnabled && View.ColorChanges) {
        SetColoring(false, false);
        Plat().CheckMenuItem(IDM_COLOR_CHANGES, false);
    } else {
        SetColoring(false, true);
        Plat().CheckMenuItem(IDM_COLOR_CHANGES, true);
        Plat().CheckMenuItem(IDM_ENABLE_COLORS, false);
        ClearLetterColors();
    }
    RepaintOrClear(window);
}

// Set Colors starts from the saved table, so changes never saved are dropped.
void CommandSetColors(WindowId window) {
    LoadSettings();
    SetCaretVisible(false);
    RunColorDialog(SaveSettings);
    SetCaretVisible(true);
    if (!View.ColorsEnabled)
        ClearLetterColors();
    RepaintOrClear(window);
}

void CommandNcMode(WindowId window) {
    SetNcMode(!View.NcMode);
    Plat().CheckMenuItem(IDM_NC_MODE, View.NcMode != 0);
    RepaintOrClear(window);
}

void CommandGoto(WindowId window, bool byRow) {
    SetCaretVisible(false);
    if (byRow)
        RunRowGotoDialog();
    else
        RunLineGotoDialog();
    // The current row is shown at the top, the caret in its first column.
    MoveCaretTo(View.CurrentRow, 0);
    MoveCaretToColumn(0);
    PaintRows(window, View.CurrentRow, View.LastScreenRow, View.ScreenColumns, 0);
    PlaceCaret();
    SetCaretVisible(true);
}

void CommandHelp(HelpTopic topic, int section) {
    SetCaretVisible(false);
    Plat().OpenHelp(App.HelpFile, topic, section);
    SetCaretVisible(true);
}

LRESULT AboutProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return 1;
    if (message == WM_COMMAND && (LowWord(wParam) == IDOK || LowWord(wParam) == IDCANCEL)) {
        view.End(IDOK);
        return 1;
    }
    return 0;
}

// One pass over its rows is one undo step.
void RunNcUtility(void (*command)()) {
    BeginUndoStep();
    command();
    EndUndoStep();
    SendToMain(WM_PAINT);
}

void OnCommand(WindowId window, WPARAM wParam, LPARAM lParam) {
    // The row being typed into reaches the store before any command runs; a row typed on
    // the final row gets a new empty final row after it.
    WritePendingRow(true);
    int id = LowWord(wParam);
    bool known = (id >= IDM_OPEN && id <= IDM_ABOUT) || id == IDM_UNDO || id == IDM_REDO;
    if (LowWord(static_cast<std::uintptr_t>(lParam)) != 0 || !known)
        return;
    switch (id) {
    case IDM_OPEN:
        CommandOpen(window);
        break;
    case IDM_SAVE:
        CommandSave(window);
        break;
    case IDM_SAVEAS:
        CommandSaveAs(window);
        break;
    case IDM_MERGE:
        CommandMerge(window);
        break;
    case IDM_CLOSE:
        CommandClose(window);
        break;
    case IDM_PRINT:
        CommandPrint(window);
        break;
    case IDM_COMPARE:
        CommandCompare(window);
        break;
    case IDM_EXIT:
        SendToMain(WM_CLOSE);
        break;
    case IDM_UNDO:
        CommandUndo(window);
        break;
    case IDM_REDO:
        CommandRedo(window);
        break;
    case IDM_CUT:
        CommandCut(window);
        break;
    case IDM_COPY:
        CommandCopy(window);
        break;
    case IDM_PASTE:
        CommandPaste(window);
        break;
    case IDM_DELETE:
        CommandDelete(window);
        break;
    case IDM_BACKSPACE:
        CommandBackspace(window);
        break;
    case IDM_FIND:
        CommandFind(window);
        break;
    case IDM_REPLACE:
        CommandReplace(window);
        break;
    case IDM_ROW_GOTO:
        CommandGoto(window, true);
        break;
    case IDM_LINE_GOTO:
        CommandGoto(window, false);
        break;
    case IDM_COLORS:
        CommandSetColors(window);
        break;
    case IDM_ENABLE_COLORS:
        CommandEnableColors(window);
        break;
    case IDM_COLOR_CHANGES:
        CommandColorChanges(window);
        break;
    case IDM_NC_MODE:
        CommandNcMode(window);
        break;
    case IDM_RENUM:
        RunNcUtility(CommandRenumber);
        break;
    case IDM_STRIP:
        RunNcUtility(CommandStrip);
        break;
    case IDM_SHIFT:
        RunNcUtility(CommandShift);
        break;
    case IDM_SCALE:
        RunNcUtility(CommandScale);
        break;
    case IDM_INCR2ABS:
        RunNcUtility(CommandIncrToAbs);
        break;
    case IDM_ABS2INCR:
        RunNcUtility(CommandAbsToIncr);
        break;
    case IDM_PLAY_MACRO:
        CommandPlayMacro();
        UpdateMenuState(window);
        break;
    case IDM_RECORD_MACRO:
        CommandRecordMacro();
        UpdateMenuState(window);
        break;
    case IDM_END_RECORD:
        CommandEndRecord();
        UpdateMenuState(window);
        break;
    case IDM_HELP_CONTENTS:
        CommandHelp(HelpTopic::Contents, 0);
        break;
    case IDM_HELP_ON_HELP:
        CommandHelp(HelpTopic::HelpOnHelp, 0);
        break;
    case IDM_TECH_SUPPORT:
        CommandHelp(HelpTopic::Section, 54);
        break;
    case IDM_ABOUT:
        SetCaretVisible(false);
        RunModalView(IDD_ABOUT, AboutProc);
        SetCaretVisible(true);
        break;
    default:
        break;
    }
    // A command from the menu is followed by no key-up that would bring the menu up to date.
    UpdateUndoMenuItems();
}

} // namespace

// The window procedure receives the core's own messages from the start, also in tests that
// drive the view without a window.
const bool kMainProcRegistered = (SetMainWindowProc(MainWndProc), true);

void SendCommand(int commandId) { SendToMain(WM_COMMAND, static_cast<WPARAM>(commandId), 0); }

void SetMouseTimer(bool slow) {
    if (slow ? App.MouseTimerSlow : App.MouseTimerFast)
        return;
    if (App.MouseTimerSlow || App.MouseTimerFast)
        Plat().KillTimer(kMouseTimer);
    MutableApp.MouseTimerSlow = slow;
    MutableApp.MouseTimerFast = !slow;
    Plat().SetTimer(kMouseTimer, slow ? 1000 : 50);
}

void UpdateUndoMenuItems() {
    bool editable = Store.FileOpen && !Store.ViewOnly;
    Plat().EnableMenuItem(IDM_UNDO, editable && CanUndo());
    Plat().EnableMenuItem(IDM_REDO, editable && CanRedo());
}

void UpdateMenuState(WindowId) {
    Platform &p = Plat();
    bool open = Store.FileOpen != 0;
    auto f = [&](int id) { p.EnableMenuItem(id, open); };
    auto gr = [&](int id) { p.EnableMenuItem(id, false); };
    auto en = [&](int id) { p.EnableMenuItem(id, true); };
    if (Store.ViewOnly) {
        for (int id : {1002, 1004, 1003, 1008, 1009, 1010, 1011, 1012, 1020, 1021, 1022, 1023, 1024,
                       1025, 1018})
            gr(id);
    } else {
        for (int id : {1002, 1035, 1004, 1003})
            f(id);
        for (int id : {1008, 1009, 1010})
            gr(id);
        for (int id : {1011, 1012, 1020, 1021, 1022, 1023, 1024, 1025, 1018})
            f(id);
    }
    for (int id : {1005, 1006, 1015, 1013, 1014, 1017})
        f(id);
    for (int id : {1027, 1026, 1028})
        gr(id);
    UpdateUndoMenuItems();
    if (!open || Store.ViewOnly)
        return;
    if (Macros.MacroRecording) {
        en(IDM_END_RECORD);
        return;
    }
    en(IDM_RECORD_MACRO);
    if (Macros.MacroCount != 0)
        en(IDM_PLAY_MACRO);
    if (CurrentBlock().Kind != BlockKind::None) {
        en(IDM_CUT);
        en(IDM_COPY);
    } else {
        gr(IDM_CUT);
        gr(IDM_COPY);
        gr(IDM_PASTE);
    }
    p.EnableMenuItem(IDM_PASTE, BlockBufferHasMarks());
}

namespace {

LRESULT HandleMessage(WindowId window, unsigned message, WPARAM wParam, LPARAM lParam) {
    MacroInputScope recorded(message, wParam, lParam);
    DispatchScope dispatch;
    switch (message) {
    case WM_CREATE:
        SetCellSize(std::max(1, Plat().FontCellWidth()), std::max(1, Plat().FontCellHeight()));
        ClearBlock();
        return 0;
    case WM_DESTROY:
        Plat().PostQuit(0);
        return 0;
    case WM_SIZE:
        OnSize(window, lParam);
        return 0;
    case WM_SETFOCUS:
        OnSetFocus();
        CheckFileOnFocus();
        return 0;
    case WM_KILLFOCUS:
        if (Store.FileOpen)
            CommitPendingRow();
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_CLOSE:
        // A close while a document prints stops the job; the editor stays.
        if (PrintJobRunning()) {
            StopPrintJob();
            return 0;
        }
        // A long load lets window messages through: the close waits until the load is done.
        if (Undo.Loading) {
            Plat().SetTimer(kCloseTimer, 100);
            return 0;
        }
        return CloseSequence(window);
    case WM_KEYDOWN: {
        if (!Store.FileOpen)
            return 0;
        int key = static_cast<int>(wParam);
        if (!Store.ViewOnly && View.BlockMarking && !KeepsBlock(key))
            SendCommand(IDM_DELETE);
        OnKeyDown(window, key);
        if (!Recording())
            ShowStatusMessage(17);
        return 0;
    }
    case WM_KEYUP:
        if (Store.FileOpen)
            UpdateMenuState(window);
        return 0;
    case WM_CHAR:
        if (!Store.FileOpen)
            return 0;
        if (Store.ViewOnly && wParam != 27)
            return 0;
        OnChar(window, static_cast<int>(wParam), lParam);
        ShowStatusMessage(17);
        return 0;
    case WM_LBUTTONDOWN:
        if (!Store.FileOpen)
            return 0;
        OnMouseDown(window, wParam, lParam);
        if (!Recording())
            ShowStatusMessage(17);
        SetMouseTimer(false);
        return 0;
    case WM_LBUTTONUP:
        if (!Store.FileOpen)
            return 0;
        OnMouseUp(window, wParam, lParam);
        SetMouseTimer(true);
        Plat().ReleaseMouse();
        UpdateMenuState(window);
        return 0;
    case WM_NCLBUTTONUP:
        if (Store.FileOpen)
            OnMouseUp(window, wParam, lParam);
        SetMouseTimer(true);
        Plat().ReleaseMouse();
        return 0;
    case WM_MOUSEMOVE:
        if (Store.FileOpen)
            OnMouseMove(window, wParam, lParam);
        return 0;
    case WM_TIMER:
        if (wParam == static_cast<WPARAM>(kJournalTimer)) {
            JournalTick();
            return 0;
        }
        if (wParam == static_cast<WPARAM>(kCloseTimer)) {
            if (!Undo.Loading) {
                Plat().KillTimer(kCloseTimer);
                return CloseSequence(window);
            }
            return 0;
        }
        if (App.MouseTimerFast && View.BlockMarking && Store.FileOpen) {
            Point p = Plat().CursorOnScreen();
            AutoScrollTick(window, 0, MakeLParam(p.x, p.y));
        }
        return 0;
    case WM_HSCROLL:
        if (Store.FileOpen)
            OnHScroll(window, wParam, lParam);
        return 0;
    case WM_VSCROLL:
        if (!Store.FileOpen)
            return 0;
        StopBlockMarking();
        OnVScroll(window, wParam, lParam);
        if (!Recording())
            ShowStatusMessage(17);
        return 0;
    case WM_MENUSELECT:
        Plat().SetStatusField(STATUS_MESSAGE, HelpString(LowWord(wParam)));
        return 0;
    case WM_HANDOFF_FILE:
        OnHandoffFile();
        return 0;
    case WM_COMMAND:
        OnCommand(window, wParam, lParam);
        return 0;
    default:
        return 0;
    }
}

} // namespace

LRESULT MainWndProc(WindowId window, unsigned message, WPARAM wParam, LPARAM lParam) {
    BusyScope busy; // a file handed over meanwhile opens when the outermost message is done
    // Messages the handlers send themselves run inside this one; the view settles once the
    // outermost message is done.
    static int depth = 0;
    ++depth;
    LRESULT result = HandleMessage(window, message, wParam, lParam);
    if (--depth == 0) {
        if (Store.FileOpen) {
            SettleView(window);
            UpdateMenuState(window);
        }
        ShowWindowTitle();
    }
    return result;
}

} // namespace vantor

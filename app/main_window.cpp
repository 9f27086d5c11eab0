#include "app/main_window.h"
#include "app/app_internal.h"

#include "app/app.h"
#include "app/backplot_commands.h"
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
#include "motion/ui/program_info.h"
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
#include <optional>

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
    bool viewOnly = false;
    bool taken = ReadHandoffFile(&path, &viewOnly);
    Plat().AcknowledgeHandoff(taken);
    if (taken) {
        MutableApp.HandedOverPath = path;
        MutableApp.HandedOverViewOnly = viewOnly;
    }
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

// The file's bytes read the other way: as UTF-8 characters or as Latin-1 ones. The caret
// goes to the start of its row, where every reading has a character boundary.
void CommandUtf8Text(WindowId window) {
    SetTextEncoding(View.Encoding == TextEncoding::Utf8 ? TextEncoding::Latin1
                                                        : TextEncoding::Utf8);
    MoveCaretToColumn(0);
    ShowTextEncoding();
    RepaintOrClear(window);
    PlaceCaret();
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
template <void (*command)()> void RunNcUtility(WindowId) {
    BeginUndoStep();
    command();
    EndUndoStep();
    SendToMain(WM_PAINT);
}

// The macro commands change which of them can be chosen.
template <void (*command)()> void RunMacroCommand(WindowId window) {
    command();
    UpdateMenuState(window);
}

void CommandExit(WindowId) { SendToMain(WM_CLOSE); }
// The caret goes to a problem chosen in the window, its row shown at the top.
void GoToProblemRow(RowIndex row) {
    if (row < 0 || row >= TextRowsEnd())
        return;
    SetCaretVisible(false);
    MoveCaretTo(row, 0);
    MoveCaretToColumn(0);
    PaintRows(kMainWindow, View.CurrentRow, View.LastScreenRow, View.ScreenColumns, 0);
    PlaceCaret();
    SetCaretVisible(true);
}

// Program Info opens beside the editor, which keeps its keys while the window reads.
void CommandProgramInfo(WindowId) {
    OpenProgramInfo(App.HomeDir + "/" + kMachineProfileName, GoToProblemRow);
}

void CommandRowGoto(WindowId window) { CommandGoto(window, true); }
void CommandLineGoto(WindowId window) { CommandGoto(window, false); }
void CommandHelpContents(WindowId) { CommandHelp(HelpTopic::Contents, 0); }
void CommandHelpOnHelp(WindowId) { CommandHelp(HelpTopic::HelpOnHelp, 0); }
void CommandTechSupport(WindowId) { CommandHelp(HelpTopic::Section, 54); }

void CommandAbout(WindowId) {
    SetCaretVisible(false);
    RunModalView(IDD_ABOUT, AboutProc);
    SetCaretVisible(true);
}

// When a command's menu item is enabled; the menu state greys it otherwise.
enum class EnabledWhen {
    Always,                 // never greyed: it keeps the state of the resource
    FileOpen,               // a file is open
    FileOpenUnlessViewOnly, // a file is open; view-only leaves the item as it was
    Editable,               // a file is open and not view-only
    BlockMarked,            // editable, no macro being recorded, and a block marked
    BlockToPaste,           // editable, no macro being recorded, and rows or text cut or copied
    NotRecording,           // editable and no macro being recorded
    MacroToPlay,            // editable, no macro being recorded, and a macro to play
    Recording,              // editable and a macro being recorded
    UndoAvailable,          // editable and a step to undo
    RedoAvailable,          // editable and a step to redo
};

struct Command {
    int id;
    void (*run)(WindowId window);
    EnabledWhen enabled;
};

// The dispatch and the menu state, from the rows of resources/commands.h.
constexpr Command kCommands[] = {
#define VANTOR_MENU(popup, text, helpId, help)
#define VANTOR_COMMAND(name, id, popup, text, keys, start, enabled, handler, help)                 \
    {name, handler, EnabledWhen::enabled},
#define VANTOR_SEPARATOR(popup)
#include "resources/commands.h"
#undef VANTOR_MENU
#undef VANTOR_COMMAND
#undef VANTOR_SEPARATOR
};

constexpr bool EachIdOnce() {
    for (const Command &a : kCommands)
        for (const Command &b : kCommands)
            if (&a != &b && a.id == b.id)
                return false;
    return true;
}
static_assert(EachIdOnce(), "two rows of resources/commands.h have one command id");

const Command *FindCommand(int id) {
    for (const Command &c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// What the menu state depends on, found once for all the items it brings up to date (the
// marked block and the undo history are asked once, not once per item).
struct MenuFacts {
    bool open = false, editable = false, viewOnly = false, notRecording = false;
    bool recording = false, block = false, toPaste = false, macros = false;
    bool undo = false, redo = false;
};

MenuFacts UndoFacts() {
    MenuFacts f;
    f.open = Store.FileOpen != 0;
    f.viewOnly = Store.ViewOnly != 0;
    f.editable = f.open && !f.viewOnly;
    f.undo = f.editable && CanUndo();
    f.redo = f.editable && CanRedo();
    return f;
}

MenuFacts AllFacts() {
    MenuFacts f = UndoFacts();
    f.recording = f.editable && Macros.MacroRecording;
    f.notRecording = f.editable && !Macros.MacroRecording;
    f.block = f.notRecording && CurrentBlock().Kind != BlockKind::None;
    // Text on the desktop's clipboard can be pasted too.
    f.toPaste = f.notRecording && (BlockBufferHasMarks() || Plat().ClipboardHasText());
    f.macros = f.notRecording && Macros.MacroCount != 0;
    return f;
}

// Whether the item is enabled now; no value when the menu state leaves it as it is.
std::optional<bool> EnabledNow(EnabledWhen when, const MenuFacts &f) {
    switch (when) {
    case EnabledWhen::Always:
        return std::nullopt;
    case EnabledWhen::FileOpen:
        return f.open;
    case EnabledWhen::FileOpenUnlessViewOnly:
        if (f.viewOnly)
            return std::nullopt;
        return f.open;
    case EnabledWhen::Editable:
        return f.editable;
    case EnabledWhen::BlockMarked:
        return f.block;
    case EnabledWhen::BlockToPaste:
        return f.toPaste;
    case EnabledWhen::NotRecording:
        return f.notRecording;
    case EnabledWhen::MacroToPlay:
        return f.macros;
    case EnabledWhen::Recording:
        return f.recording;
    case EnabledWhen::UndoAvailable:
        return f.undo;
    case EnabledWhen::RedoAvailable:
        return f.redo;
    }
    return std::nullopt;
}

int FactBits(const MenuFacts &f) {
    const bool bits[] = {f.open,  f.editable, f.viewOnly, f.notRecording, f.recording,
                         f.block, f.toPaste,  f.macros,   f.undo,         f.redo};
    int fingerprint = 0;
    for (bool b : bits)
        fingerprint = fingerprint << 1 | (b ? 1 : 0);
    return fingerprint;
}
constexpr int kUndoRedoBits = 3; // undo and redo: the last two bits

void ApplyMenuState(const Command &c, const MenuFacts &facts) {
    if (std::optional<bool> enabled = EnabledNow(c.enabled, facts))
        Plat().EnableMenuItem(c.id, *enabled);
}

void OnCommand(WindowId window, WPARAM wParam, LPARAM lParam) {
    // The row being typed into reaches the store before any command runs; a row typed on
    // the final row gets a new empty final row after it.
    WritePendingRow(true);
    const Command *command = FindCommand(LowWord(wParam));
    if (LowWord(static_cast<std::uintptr_t>(lParam)) != 0 || !command)
        return;
    command->run(window);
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

bool HandlesCommand(int id) { return FindCommand(id) != nullptr; }

void UpdateUndoMenuItems() {
    const MenuFacts facts = UndoFacts();
    const int undoBits = FactBits(facts) & kUndoRedoBits;
    if (App.MenuFactsShown >= 0 && (App.MenuFactsShown & kUndoRedoBits) == undoBits)
        return;
    for (const Command &c : kCommands)
        if (c.enabled == EnabledWhen::UndoAvailable || c.enabled == EnabledWhen::RedoAvailable)
            ApplyMenuState(c, facts);
    if (App.MenuFactsShown >= 0)
        MutableApp.MenuFactsShown = (App.MenuFactsShown & ~kUndoRedoBits) | undoBits;
}

void UpdateMenuState(WindowId) {
    // The state follows from the facts alone: when they are as last shown, nothing changes.
    const MenuFacts facts = AllFacts();
    const int fingerprint = FactBits(facts);
    if (fingerprint == App.MenuFactsShown)
        return;
    for (const Command &c : kCommands)
        ApplyMenuState(c, facts);
    MutableApp.MenuFactsShown = fingerprint;
}

namespace {

LRESULT HandleMessage(WindowId window, unsigned message, WPARAM wParam, LPARAM lParam) {
    MacroInputScope recorded(message, wParam, lParam);
    DispatchScope dispatch;
    switch (message) {
    case WM_CREATE:
        SetCellSize(std::max(1, Plat().FontCellWidth()), std::max(1, Plat().FontCellHeight()));
        ClearBlock();
        MutableApp.MenuFactsShown = -1; // the new menu shows its items' first state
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
        // Marks whose rows are gone mark nothing: the key acts as without them (the delete
        // would send it back here again and again).
        if (View.BlockMarking && CurrentBlock().Kind == BlockKind::None)
            ClearBlock();
        bool replaces = !Store.ViewOnly && View.BlockMarking && !KeepsBlock(key);
        if (replaces) {
            BeginUndoStep();
            SendCommand(IDM_DELETE);
        }
        OnKeyDown(window, key);
        if (!Recording())
            ShowModeMessage();
        MutableApp.BlockReplaceStep = replaces;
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
        if (App.BlockReplaceStep) {
            // The key's text takes the place of the block, in its step; a key that inserts
            // no text (Backspace, Ctrl+Enter) only deleted the block.
            MutableApp.BlockReplaceStep = false;
            int ch = static_cast<int>(wParam);
            bool ctrl = Plat().IsKeyDown(VK_CONTROL);
            if (ch == 9 || (ch == 13 && !ctrl) || (ch >= 32 && ch <= 127 && !ctrl)) {
                OnChar(window, ch, lParam);
                WritePendingRow(true);
            }
            EndUndoStep();
            ShowModeMessage();
            return 0;
        }
        OnChar(window, static_cast<int>(wParam), lParam);
        ShowModeMessage();
        return 0;
    case WM_LBUTTONDOWN:
        if (!Store.FileOpen)
            return 0;
        OnMouseDown(window, wParam, lParam);
        if (!Recording())
            ShowModeMessage();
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
        if (BackplotMainTimer(wParam))
            return 0;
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
            ShowModeMessage();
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
    if (depth == 0 && App.BlockReplaceStep && message != WM_CHAR) {
        // The key that deleted the block gave no character: its step ends.
        MutableApp.BlockReplaceStep = false;
        EndUndoStep();
    }
    ++depth;
    LRESULT result = HandleMessage(window, message, wParam, lParam);
    if (--depth == 0) {
        if (Store.FileOpen) {
            SettleView(window);
            UpdateMenuState(window);
        }
        BackplotAfterMainMessage();
        ShowWindowTitle();
    }
    return result;
}

} // namespace vantor

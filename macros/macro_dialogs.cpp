// The macro commands and their dialogs: Record Macro, Play Macro, the step dialog and the
// continuous run.
#include "macros/macros.h"
#include "macros/macros_internal.h"

#include "platform/dialog_library.h"
#include "platform/platform.h"
#include "platform/status_line.h"
#include "resources/macro_dialog_ids.h"
#include "resources/resources.h"
#include "store/paths.h"
#include "store/undo.h"
#include "view/view.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vantor {

namespace {

constexpr int kRunTimer = 1;
constexpr int kRunTickMs = 5;

// A dialog's remembered list index (0 before any selection).
struct ListDialogState {
    int selection = 0;
};

const std::string &EntryName(int index) {
    return Macros.MacroList[static_cast<size_t>(index)].Name;
}

std::string WithName(const std::string &format, const std::string &name) {
    std::string text = format;
    size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

// The list control shows MacroList; the remembered selection stays on an entry and is shown.
void FillList(DialogView &view, int listId, ListDialogState &state) {
    view.ClearList(listId);
    for (int i = 0; i < Macros.MacroCount; ++i)
        view.AddListItem(listId, EntryName(i));
    state.selection = std::clamp(state.selection, 0, std::max(0, Macros.MacroCount - 1));
}

void TakeListSelection(DialogView &view, int listId, ListDialogState &state) {
    int selected = view.ListSelection(listId);
    if (selected >= 0 && selected < Macros.MacroCount)
        state.selection = selected;
}

// "Delete Macro": asks, deletes the file and shows the list as it now is. True when deleted.
bool DeleteSelectedMacro(DialogView &view, int listId, ListDialogState &state) {
    if (Macros.MacroCount < 1)
        return false;
    int index = std::clamp(state.selection, 0, Macros.MacroCount - 1);
    int answer = Plat().MessageBox(WithName("Delete %s?", EntryName(index)), "Delete Macro",
                                   MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES)
        return false;
    DeleteMacro(index);
    // The rescan's order is the one the list must show, or a later choice could name another.
    FillList(view, listId, state);
    if (Macros.MacroCount >= 1)
        view.SetListSelection(listId, state.selection);
    return true;
}

void StartRecording(int index) {
    MutableMacros.MacroCurrent = index;
    MutableMacros.MacroEventCount = 0;
    MutableMacros.MacroBuffer.Events.fill(MacroEvent());
    MutableMacros.MacroRecording = 1;
    ShowStatusMessage(5);
}

// "Record": true when recording has started and the dialog ends.
bool RecordPressed(DialogView &view) {
    std::string name = FieldText(view, IDC_MACRO_NAME, kMacroNameLength);
    if (!HasText(name)) {
        Plat().MessageBox("You must enter a Macro Name.", "Record Macro",
                          MB_OK | MB_ICONEXCLAMATION);
        view.SetFocus(IDC_MACRO_NAME);
        return false;
    }
    int found = FindMacro(name);
    if (found >= 0) {
        int answer = Plat().MessageBox(WithName("Overwrite %s with new macro?", name),
                                       "Overwrite Macro", MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES)
            return false;
        StartRecording(found);
        return true;
    }
    if (Macros.MacroCount >= kMaxMacros) {
        // The file-name rule would give MACRO.050, the file of a macro that exists.
        Plat().MessageBox("No more than 50 macros can be kept. Delete a macro first, or record "
                          "over an existing one.",
                          "Record Macro", MB_OK | MB_ICONEXCLAMATION);
        view.SetFocus(IDC_MACRO_NAME);
        return false;
    }
    int index = Macros.MacroCount;
    MutableMacros.MacroList[static_cast<size_t>(index)] = MacroListEntry{name, std::string()};
    NewMacroFileName(index);
    MutableMacros.MacroCount += 1;
    StartRecording(index);
    return true;
}

LRESULT RecordMacroProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    auto &state = *static_cast<ListDialogState *>(view.userData);
    if (message == WM_INITDIALOG) {
        FillList(view, IDC_RECORD_LIST, state);
        view.SetFocus(IDC_MACRO_NAME);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (LowWord(wParam)) {
    case IDC_RECORD_LIST:
        TakeListSelection(view, IDC_RECORD_LIST, state);
        if (state.selection < Macros.MacroCount)
            view.SetText(IDC_MACRO_NAME, EntryName(state.selection));
        return 1;
    case IDC_RECORD:
        if (RecordPressed(view))
            view.End(IDC_RECORD);
        return 1;
    case IDC_DELETE_MACRO:
        if (DeleteSelectedMacro(view, IDC_RECORD_LIST, state) && Macros.MacroCount < 1)
            view.End(IDCANCEL);
        return 1;
    case IDCANCEL:
        view.End(IDCANCEL);
        return 1;
    }
    return 0;
}

LRESULT PlayMacroProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    auto &state = *static_cast<ListDialogState *>(view.userData);
    if (message == WM_INITDIALOG) {
        FillList(view, IDC_PLAY_LIST, state);
        // The first entry is selected from the start.
        view.SetListSelection(IDC_PLAY_LIST, 0);
        view.SetFocus(IDC_PLAY_LIST);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    const int id = LowWord(wParam);
    switch (id) {
    case IDC_PLAY_LIST:
        TakeListSelection(view, IDC_PLAY_LIST, state);
        return 1;
    case IDC_RUN_CONTINUOUSLY:
    case IDC_STEP_THROUGH:
        if (Macros.MacroCount < 1)
            return 1;
        if (std::string why; ReadMacroFile(state.selection, &why) != 0) {
            // Nothing is played: the list stays for another choice.
            Plat().MessageBox("Unable to read the macro file " + MacroFilePath(state.selection) +
                                  ": " + why + ". The macro was not played.",
                              "Play Macro", MB_OK | MB_ICONSTOP);
            return 1;
        }
        MutableMacros.MacroCurrent = state.selection;
        MutableMacros.PlayChoice = static_cast<std::int16_t>(id);
        view.End(id);
        return 1;
    case IDC_DELETE_MACRO:
        if (DeleteSelectedMacro(view, IDC_PLAY_LIST, state) && Macros.MacroCount < 1) {
            MutableMacros.PlayChoice = IDCANCEL;
            view.End(IDCANCEL);
        }
        return 1;
    case IDCANCEL:
        MutableMacros.PlayChoice = IDCANCEL;
        view.End(IDCANCEL);
        return 1;
    }
    return 0;
}

// The continuous run: one replay per tick until the caret has passed the last row, or Stop.
LRESULT RunMacroProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        view.SetTimer(kRunTimer, kRunTickMs);
        view.SetFocus(IDCANCEL);
        return 1;
    }
    if (message == WM_TIMER && static_cast<int>(wParam) == kRunTimer) {
        if (CaretPastLastRow()) {
            view.KillTimer(kRunTimer);
            view.End(IDOK);
        } else {
            ReplayMacro();
        }
        return 1;
    }
    if (message == WM_COMMAND && LowWord(wParam) == IDCANCEL) {
        view.KillTimer(kRunTimer);
        view.End(IDCANCEL);
        return 1;
    }
    return 0;
}

LRESULT StepMacroProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        view.SetFocus(IDC_STEP);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (LowWord(wParam)) {
    case IDC_STEP:
        if (Store.FileOpen && View.CurrentRow <= Store.LastRow) {
            UndoStepScope step; // each step through the macro is undone as one
            ReplayMacro();
        } else
            view.End(IDOK);
        return 1;
    case IDCANCEL:
        view.End(IDCANCEL);
        return 1;
    }
    return 0;
}

} // namespace

void CommandRecordMacro() {
    SetCaretVisible(false);
    ListDialogState state;
    RunModalView(IDD_RECORD_MACRO, RecordMacroProc, &state);
    SetCaretVisible(true);
}

void CommandEndRecord() {
    if (!Macros.MacroRecording || Macros.MacroCount < 1)
        return;
    if (WriteMacroFile(Macros.MacroCurrent) != 0) {
        // Recording goes on, so End Record can be tried again; the old file stays as it was.
        const std::string why = std::strerror(errno);
        Plat().MessageBox("Unable to write the macro file " + MacroFilePath(Macros.MacroCurrent) +
                              ": " + why + ". The macro was not saved.",
                          "Record Macro", MB_OK | MB_ICONSTOP);
        return;
    }
    MutableMacros.MacroRecording = 0;
}

void CommandPlayMacro() {
    SetCaretVisible(false);
    MutableMacros.PlayChoice = IDCANCEL;
    ListDialogState state;
    RunModalView(IDD_PLAY_MACRO, PlayMacroProc, &state);
    if (Macros.PlayChoice == IDC_RUN_CONTINUOUSLY) {
        UndoStepScope step; // the whole run is undone as one
        RunModalView(IDD_RUN_MACRO, RunMacroProc);
    } else if (Macros.PlayChoice == IDC_STEP_THROUGH)
        RunModalView(IDD_STEP_MACRO, StepMacroProc);
    SetCaretVisible(true);
}

} // namespace vantor

// The Find and the Find and Replace commands and the four dialogs that drive them.
#include "platform/dialog_library.h"
#include "resources/resources.h"
#include "resources/search_dialog_ids.h"
#include "search/search.h"
#include "search/search_internal.h"
#include "view/view.h"

#include <cstring>
#include <string>

namespace vantor {

namespace {

// The field's UTF-8 text; one that fills the field (and so may have been cut) ends after its
// last whole character. A shorter text is kept as it stands, bytes that are no UTF-8 too.
void KeepText(char (&kept)[kSearchTextSize], DialogView &view, int field) {
    std::string text = FieldText(view, field, kSearchTextSize - 1);
    if (text.size() == static_cast<size_t>(kSearchTextSize - 1))
        text.resize(search_detail::WholeCharacters(text.data(), text.size()));
    std::memset(kept, 0, sizeof kept);
    std::memcpy(kept, text.data(), text.size());
}

bool HoldsLineEnd(const std::string &text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

// The options are kept while the editor runs and shared by both dialogs.
void ShowOptions(DialogView &view) {
    view.SetCheck(IDC_MATCH_CASE, Search.MatchCase != 0);
    view.SetCheck(IDC_WHOLE_WORD, Search.WholeWord != 0);
    view.SetCheck(IDC_REGULAR_EXPRESSION, Search.RegularExpression != 0);
}

void KeepOptions(DialogView &view) {
    MutableSearch.MatchCase = view.GetCheck(IDC_MATCH_CASE) ? 1 : 0;
    MutableSearch.WholeWord = view.GetCheck(IDC_WHOLE_WORD) ? 1 : 0;
    MutableSearch.RegularExpression = view.GetCheck(IDC_REGULAR_EXPRESSION) ? 1 : 0;
}

void ShowDirection(DialogView &view, bool down) {
    view.SetCheck(IDC_FIND_DOWN, down);
    view.SetCheck(IDC_FIND_UP, !down);
}

// Find (1300): the search text and the direction, always starting "Down".
LRESULT FindDialogProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    MutableSearch.SearchAction = kActionNone;
    if (message == WM_INITDIALOG) {
        if (!Search.FindOpened)
            std::memset(MutableSearch.SearchText, 0, sizeof Search.SearchText);
        MutableSearch.FindOpened = true;
        view.SetText(IDC_FIND_TEXT, Search.SearchText);
        ShowDirection(view, true);
        ShowOptions(view);
        view.SetFocus(IDC_FIND_TEXT);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (LowWord(wParam)) {
    case IDC_FIND_DOWN:
    case IDC_FIND_UP:
        ShowDirection(view, LowWord(wParam) == IDC_FIND_DOWN);
        return 1;
    case IDOK:
        KeepText(MutableSearch.SearchText, view, IDC_FIND_TEXT);
        MutableSearch.Direction = view.GetCheck(IDC_FIND_DOWN) ? 1 : 0;
        KeepOptions(view);
        MutableSearch.GoFlag = 1;
        view.End(IDOK);
        return 1;
    case IDCANCEL:
        view.End(IDCANCEL);
        return 1;
    }
    return 0;
}

// Find and Replace (800): both texts; "Find Next" asks at each match, "Replace All" does not.
LRESULT FindReplaceDialogProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        if (!Search.ReplaceOpened) {
            std::memset(MutableSearch.SearchText, 0, sizeof Search.SearchText);
            std::memset(MutableSearch.ReplacementText, 0, sizeof Search.ReplacementText);
        }
        MutableSearch.ReplaceOpened = true;
        view.SetText(IDC_FIND_TEXT, Search.SearchText);
        view.SetText(IDC_REPLACE_TEXT, Search.ReplacementText);
        ShowOptions(view);
        view.SetFocus(IDC_FIND_TEXT);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    const int id = LowWord(wParam);
    switch (id) {
    case IDC_FIND_NEXT:
    case IDC_REPLACE_ALL:
        if (HoldsLineEnd(FieldText(view, IDC_REPLACE_TEXT, kSearchTextSize - 1))) {
            // A row ends at a line end: what followed it in the row would be lost.
            Plat().MessageBox("The replacement cannot hold a line end.", "Find and Replace",
                              MB_OK | MB_ICONEXCLAMATION);
            view.SetFocus(IDC_REPLACE_TEXT);
            return 1;
        }
        KeepText(MutableSearch.SearchText, view, IDC_FIND_TEXT);
        KeepText(MutableSearch.ReplacementText, view, IDC_REPLACE_TEXT);
        KeepOptions(view);
        MutableSearch.GoFlag = id == IDC_FIND_NEXT ? 1 : 0;
        if (id == IDC_REPLACE_ALL)
            MutableSearch.SearchAction = kActionReplaceAll;
        view.End(IDOK);
        return 1;
    case IDCANCEL:
        view.End(IDCANCEL);
        return 1;
    }
    return 0;
}

std::int16_t ActionOf(int controlId) {
    switch (controlId) {
    case IDC_FIND_NEXT:
        return kActionFindNext;
    case IDC_REPLACE_ONE:
        return kActionReplace;
    case IDC_REPLACE_ALL:
        return kActionReplaceAll;
    case IDC_FIND_DONE:
    case IDCANCEL:
        return kActionDone;
    default:
        return kActionNone;
    }
}

// The step dialogs, Find (1400) and Replace (1200): each button is one SearchAction.
LRESULT StepDialogProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return 1;
    if (message != WM_COMMAND)
        return 0;
    std::int16_t action = ActionOf(LowWord(wParam));
    if (action == kActionNone)
        return 0;
    MutableSearch.SearchAction = action;
    view.End(action);
    return 1;
}

} // namespace

namespace search_detail {

void AskStep(int resourceId) {
    // The choice is read from SearchAction, never from the end code, which a dialog that
    // could not be shown leaves as a code of its own.
    MutableSearch.SearchAction = kActionNone;
    RunModalView(resourceId, StepDialogProc);
    if (Search.SearchAction == kActionNone)
        MutableSearch.SearchAction = kActionDone;
}

} // namespace search_detail

void CommandFind(WindowId window) {
    if (!Store.FileOpen)
        return;
    SetCaretVisible(false);
    MutableSearch.GoFlag = 0;
    RunModalView(IDD_FIND, FindDialogProc);
    if (Search.GoFlag)
        FindText(window, Search.SearchText, Search.Direction);
    SetCaretVisible(true);
}

void CommandReplace(WindowId window) {
    if (!Store.FileOpen || Store.ViewOnly)
        return;
    SetCaretVisible(false);
    MutableSearch.SearchAction = kActionNone;
    MutableSearch.GoFlag = 0;
    RunModalView(IDD_FIND_REPLACE, FindReplaceDialogProc);
    if (Search.GoFlag || Search.SearchAction == kActionReplaceAll) {
        Plat().SetCursor(CursorKind::IBeam);
        FindReplace(window, Search.SearchText, Search.ReplacementText, Search.GoFlag);
    }
    SetCaretVisible(true);
}

} // namespace vantor

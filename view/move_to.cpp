// Move To Row (dialog 900) and Move To Line Number (dialog 1000). Both only set CurrentRow;
// the command that ran them shows the current row at the top of the view.
#include "platform/dialog_library.h"
#include "resources/resources.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace vantor {

namespace {

constexpr int kRowField = 105;
constexpr int kLineField = 101;
constexpr int kFieldReadLimit = 29;
constexpr unsigned kWarning = MB_OK | MB_ICONEXCLAMATION;

void Warn(const std::string &text, const char *caption) {
    Plat().Beep(BEEP_EXCLAMATION);
    Plat().MessageBox(text, caption, kWarning);
}

// Both move-to dialogs: one number field, OK and Cancel; `onOk` gets the field's text.
LRESULT OneFieldDialog(DialogView &view, unsigned message, WPARAM wParam, int field,
                       void (*onOk)(DialogView &, const std::string &)) {
    if (message == WM_INITDIALOG) {
        view.SetFocus(field);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (LowWord(wParam)) {
    case IDOK:
        onOk(view, FieldText(view, field, kFieldReadLimit));
        return 1;
    case IDCANCEL:
        view.End(0);
        return 1;
    default:
        return 0;
    }
}

void GotoRow(DialogView &view, const std::string &typed) {
    std::int64_t n = FieldDigitsValue(typed);
    RowIndex rows = TextRowsEnd();
    if (n >= 1 && n <= rows) {
        MutableView.CurrentRow = static_cast<RowIndex>(n - 1);
        view.End(0);
        return;
    }
    Warn("'Row Number' must be between 1 and " + std::to_string(rows), "Move To Row Number");
    view.SetFocus(kRowField);
}

// The dialog closes before the search, and before a line number not found is reported.
void GotoLineNumber(DialogView &view, const std::string &typed) {
    std::int64_t value = FieldDigitsValue(typed);
    view.End(0);
    RowIndex row = -1;
    if (value <= INT32_MAX) {
        CursorKind previous = BeginWaitCursor();
        row = FindLineNumber(static_cast<std::int32_t>(value));
        EndWaitCursor(previous);
    }
    if (row >= 0)
        MutableView.CurrentRow = row;
    else
        Warn("Line Number '" + typed + "' not found.", "Move To Line Number");
}

LRESULT RowGotoProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    return OneFieldDialog(view, message, wParam, kRowField, GotoRow);
}

LRESULT LineGotoProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    return OneFieldDialog(view, message, wParam, kLineField, GotoLineNumber);
}

} // namespace

void RunRowGotoDialog() {
    RunModalView(IDD_ROW_GOTO, RowGotoProc);
    // The command shows the current row at the top with the caret in column 0.
    MutableView.HScrollColumn = 0;
}

void RunLineGotoDialog() {
    RunModalView(IDD_LINE_GOTO, LineGotoProc);
    MutableView.HScrollColumn = 0;
}

RowIndex FindLineNumber(std::int32_t value) {
    constexpr int kMaxDigits = 49;
    const RowIndex end = TextRowsEnd();
    for (RowIndex r = 0; r < end; ++r) {
        const char *text = ReadRowText(r).Text.data();
        if (text[0] != 'N' && text[0] != 'n')
            continue;
        std::int64_t number = 0;
        int digits = 0;
        bool tooLarge = false;
        for (const char *c = text + 1; digits < kMaxDigits && *c >= '0' && *c <= '9'; ++c) {
            number = number * 10 + (*c - '0');
            if (number > INT32_MAX) {
                tooLarge = true;
                number = INT32_MAX + std::int64_t{1};
            }
            ++digits;
        }
        if (digits > 0 && !tooLarge && number == value)
            return r;
    }
    return -1;
}

} // namespace vantor

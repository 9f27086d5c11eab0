// The NC Utils command handlers and the dialogs that collect their input.
#include "app/nc_commands.h"

#include "nc/nc_grammar.h"
#include "nc/nc_utilities.h"
#include "platform/dialog_library.h"
#include "platform/platform.h"
#include "platform/status_line.h"
#include "resources/nc_dialog_ids.h"
#include "resources/resources.h"
#include "store/line_store.h"
#include "view/view.h"

#include <cstring>
#include <string>

namespace vantor {

namespace {

// ---- Renumber ------------------------------------------------------------------------

struct RenumberInput {
    std::int32_t start = 0, increment = 0, limit = 0;
    std::int16_t digits = 0;
    bool numberAll = false;
};

LRESULT RenumberDialogProc(DialogView& view, unsigned message, WPARAM wParam, LPARAM) {
    auto* input = static_cast<RenumberInput*>(view.userData);
    if (message == WM_INITDIALOG) {
        view.SetText(IDC_RENUM_START, "1");
        view.SetText(IDC_RENUM_INCREMENT, "1");
        view.SetText(IDC_RENUM_DIGITS, "4");
        view.SetText(IDC_RENUM_LIMIT, "0");
        view.SetCheck(IDC_RENUM_NUMBER_ALL, false);
        view.SetFocus(IDC_RENUM_START);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (LowWord(wParam)) {
    case IDOK:
        // The fields admit at most 9, 5 and 1 digits, so every value fits its width.
        input->start =
            static_cast<std::int32_t>(FieldDigitsValue(FieldText(view, IDC_RENUM_START, 9)));
        input->increment =
            static_cast<std::int32_t>(FieldDigitsValue(FieldText(view, IDC_RENUM_INCREMENT, 5)));
        input->digits =
            static_cast<std::int16_t>(FieldDigitsValue(FieldText(view, IDC_RENUM_DIGITS, 1)));
        input->limit =
            static_cast<std::int32_t>(FieldDigitsValue(FieldText(view, IDC_RENUM_LIMIT, 9)));
        input->numberAll = view.GetCheck(IDC_RENUM_NUMBER_ALL);
        view.End(IDOK);
        return 1;
    case IDCANCEL:
        view.End(IDCANCEL);
        return 1;
    }
    return 0;
}

// ---- Shift, Scale and the conversions ------------------------------------------------

struct ValueInput {
    float factor = 0.0f;
    int precision = 0;
    char selection[kLetterSelectionSize + 1] = {};
};

bool HasFactorField(int resourceId) { return resourceId == IDD_SHIFT || resourceId == IDD_SCALE; }

const char* DialogLetters(int resourceId) {
    return HasFactorField(resourceId) ? kFactorLetters : kConversionLetters;
}

LRESULT ValueDialogProc(DialogView& view, unsigned message, WPARAM wParam, LPARAM) {
    auto* input = static_cast<ValueInput*>(view.userData);
    const int id = view.ResourceId();
    const char* letters = DialogLetters(id);
    if (message == WM_INITDIALOG) {
        if (HasFactorField(id))
            view.SetText(IDC_FACTOR, "");
        view.SetText(IDC_PRECISION, "2");
        for (const char* l = letters; *l; ++l)
            view.SetCheck(LetterBoxId(*l), false);
        view.SetFocus(HasFactorField(id) ? IDC_FACTOR : IDC_PRECISION);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (LowWord(wParam)) {
    case IDOK: {
        if (HasFactorField(id))
            input->factor = static_cast<float>(ReadDecimal(FieldText(view, IDC_FACTOR, 19).c_str()));
        input->precision = static_cast<int>(FieldDigitsValue(FieldText(view, IDC_PRECISION, 4)));
        std::memset(input->selection, 0, sizeof input->selection);
        int n = 0;
        for (const char* l = letters; *l; ++l)
            if (view.GetCheck(LetterBoxId(*l)))
                input->selection[n++] = *l;
        view.End(IDOK);
        return 1;
    }
    case IDCANCEL:
        view.End(IDCANCEL);
        return 1;
    }
    return 0;
}

int LetterIndex(char letter) { return IsAddressLetter(letter) ? letter - 'A' : -1; }

ValueTransform MakeTransform(int resourceId, float factor, float (&perLetter)[26]) {
    switch (resourceId) {
    case IDD_SHIFT:
        return [factor](char, double v) { return static_cast<float>(v + factor); };
    case IDD_SCALE:
        return [factor](char, double v) { return static_cast<float>(v * factor); };
    case IDD_ABS2INCR:
        return [&perLetter](char letter, double v) {
            int k = LetterIndex(letter);
            if (k < 0)
                return static_cast<float>(v);
            float increment = static_cast<float>(v - perLetter[k]);
            perLetter[k] = static_cast<float>(v);
            return increment;
        };
    default: // IDD_INCR2ABS
        return [&perLetter](char letter, double v) {
            int k = LetterIndex(letter);
            if (k < 0)
                return static_cast<float>(v);
            perLetter[k] = static_cast<float>(perLetter[k] + v);
            return perLetter[k];
        };
    }
}

int StatusCodeOf(int resourceId) {
    switch (resourceId) {
    case IDD_SCALE: return 12;
    case IDD_SHIFT: return 13;
    case IDD_ABS2INCR: return 14;
    default: return 15;
    }
}

// The dialog, then the rewrite pass under the wait cursor.
void RunValueCommand(int resourceId) {
    SetCaretVisible(false);
    ValueInput input;
    if (RunModalView(resourceId, ValueDialogProc, &input) == IDOK) {
        Plat().SetCursor(CursorKind::IBeam);
        CursorKind previous = BeginWaitCursor();
        ShowStatusMessage(StatusCodeOf(resourceId));
        float perLetter[26] = {}; // every letter starts from 0 for each pass
        int leftUnchanged = RewriteWordValues(
            UtilityRowRange(), input.selection, MakeTransform(resourceId, input.factor, perLetter), input.precision);
        EndWaitCursor(previous);
        ShowStatusMessage(7);
        Store.Modified = 1;
        ReportRowsTooLong(leftUnchanged);
    }
    SetCaretVisible(true);
}

} // namespace

void CommandRenumber() {
    SetCaretVisible(false);
    RenumberInput input;
    if (RunModalView(IDD_RENUMBER, RenumberDialogProc, &input) == IDOK) {
        Plat().SetCursor(CursorKind::IBeam);
        CursorKind previous = BeginWaitCursor();
        int leftUnchanged = RenumberRows(UtilityRowRange(), input.increment, input.start,
                                         input.numberAll, input.limit, input.digits);
        RepaintView(kMainWindow);
        ReportRowsTooLong(leftUnchanged);
        Plat().MessageBox("Renumber Complete.", "NC Utility", MB_OK | MB_ICONEXCLAMATION);
        EndWaitCursor(previous);
    }
    SetCaretVisible(true);
}

void CommandStrip() {
    SetCaretVisible(false);
    int answer =
        Plat().MessageBox("  Are you sure?", "Strip Line Numbers", MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        CursorKind previous = BeginWaitCursor();
        int leftUnchanged = StripLineNumbers(UtilityRowRange());
        ReportRowsTooLong(leftUnchanged);
        EndWaitCursor(previous);
    }
    SetCaretVisible(true);
}

void CommandShift() { RunValueCommand(IDD_SHIFT); }
void CommandScale() { RunValueCommand(IDD_SCALE); }
void CommandAbsToIncr() { RunValueCommand(IDD_ABS2INCR); }
void CommandIncrToAbs() { RunValueCommand(IDD_INCR2ABS); }

} // namespace vantor

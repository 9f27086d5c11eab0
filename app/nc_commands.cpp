// The NC Utils command handlers and the dialogs that collect their input.
#include "app/nc_commands.h"

#include "app/store_messages.h"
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

FieldTexts TextsOf(DialogView &view, const std::vector<int> &ids) {
    FieldTexts texts;
    for (int id : ids)
        texts[id] = view.GetText(id);
    return texts;
}

LRESULT RenumberDialogProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    auto *input = static_cast<RenumberInput *>(view.userData);
    if (message == WM_INITDIALOG) {
        for (int id : {IDC_RENUM_START, IDC_RENUM_INCREMENT, IDC_RENUM_DIGITS, IDC_RENUM_LIMIT})
            view.SetText(id, DefaultFieldText(IDD_RENUMBER, id));
        view.SetCheck(IDC_RENUM_NUMBER_ALL, false);
        view.SetFocus(IDC_RENUM_START);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (LowWord(wParam)) {
    case IDOK:
        *input = ReadRenumberFields(TextsOf(view, {IDC_RENUM_START, IDC_RENUM_INCREMENT,
                                                   IDC_RENUM_DIGITS, IDC_RENUM_LIMIT}),
                                    view.GetCheck(IDC_RENUM_NUMBER_ALL));
        view.End(IDOK);
        return 1;
    case IDCANCEL:
        view.End(IDCANCEL);
        return 1;
    }
    return 0;
}

// ---- Shift, Scale and the conversions ------------------------------------------------

LRESULT ValueDialogProc(DialogView &view, unsigned message, WPARAM wParam, LPARAM) {
    auto *input = static_cast<ValueInput *>(view.userData);
    const int id = view.ResourceId();
    const char *letters = DialogLetters(id);
    if (message == WM_INITDIALOG) {
        if (HasFactorField(id))
            view.SetText(IDC_FACTOR, DefaultFieldText(id, IDC_FACTOR));
        view.SetText(IDC_PRECISION, DefaultFieldText(id, IDC_PRECISION));
        for (const char *l = letters; *l; ++l)
            view.SetCheck(LetterBoxId(*l), false);
        view.SetFocus(HasFactorField(id) ? IDC_FACTOR : IDC_PRECISION);
        return 1;
    }
    if (message != WM_COMMAND)
        return 0;
    switch (LowWord(wParam)) {
    case IDOK: {
        std::string ticked;
        for (const char *l = letters; *l; ++l)
            if (view.GetCheck(LetterBoxId(*l)))
                ticked += *l;
        *input = ReadValueFields(id, TextsOf(view, {IDC_FACTOR, IDC_PRECISION}), ticked);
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

ProgressPhase PhaseOf(int resourceId) {
    switch (resourceId) {
    case IDD_SCALE:
        return ProgressPhase::Scaling;
    case IDD_SHIFT:
        return ProgressPhase::Shifting;
    case IDD_ABS2INCR:
        return ProgressPhase::AbsoluteToIncremental;
    default:
        return ProgressPhase::IncrementalToAbsolute;
    }
}

// The dialog, then the rewrite pass under the wait cursor.
void RunValueCommand(int resourceId) {
    SetCaretVisible(false);
    ValueInput input;
    if (RunModalView(resourceId, ValueDialogProc, &input) == IDOK) {
        Plat().SetCursor(CursorKind::IBeam);
        CursorKind previous = BeginWaitCursor();
        int leftUnchanged =
            RunValuePass(resourceId, input, UtilityRowRange(), StatusLineProgress());
        EndWaitCursor(previous);
        ShowStatusMessage(7);
        ReportRowsTooLong(leftUnchanged);
    }
    SetCaretVisible(true);
}

} // namespace

bool HasFactorField(int resourceId) { return resourceId == IDD_SHIFT || resourceId == IDD_SCALE; }

const char *DialogLetters(int resourceId) {
    return HasFactorField(resourceId) ? kFactorLetters : kConversionLetters;
}

std::string DefaultFieldText(int resourceId, int controlId) {
    if (resourceId == IDD_RENUMBER) {
        switch (controlId) {
        case IDC_RENUM_START:
            return "1";
        case IDC_RENUM_INCREMENT:
            return "1";
        case IDC_RENUM_DIGITS:
            return "4";
        default:
            return "0"; // the limit: none
        }
    }
    return controlId == IDC_PRECISION ? "2" : ""; // the factor field starts empty
}

namespace {
std::string TextOf(const FieldTexts &texts, int id) {
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
}
std::string Cut(std::string text, size_t maxChars) {
    if (text.size() > maxChars)
        text.resize(maxChars);
    return text;
}
} // namespace

RenumberInput ReadRenumberFields(const FieldTexts &texts, bool numberAll) {
    // The fields admit at most 9, 5 and 1 digits, so every value fits its width.
    RenumberInput input;
    input.start =
        static_cast<std::int32_t>(FieldDigitsValue(Cut(TextOf(texts, IDC_RENUM_START), 9)));
    input.increment =
        static_cast<std::int32_t>(FieldDigitsValue(Cut(TextOf(texts, IDC_RENUM_INCREMENT), 5)));
    input.digits =
        static_cast<std::int16_t>(FieldDigitsValue(Cut(TextOf(texts, IDC_RENUM_DIGITS), 1)));
    input.limit =
        static_cast<std::int32_t>(FieldDigitsValue(Cut(TextOf(texts, IDC_RENUM_LIMIT), 9)));
    input.numberAll = numberAll;
    return input;
}

ValueInput ReadValueFields(int resourceId, const FieldTexts &texts, const std::string &ticked) {
    ValueInput input;
    if (HasFactorField(resourceId))
        input.factor = static_cast<float>(ReadDecimal(Cut(TextOf(texts, IDC_FACTOR), 19).c_str()));
    input.precision = static_cast<int>(FieldDigitsValue(Cut(TextOf(texts, IDC_PRECISION), 4)));
    // The selection is built in the order of the dialog's check boxes.
    int n = 0;
    for (const char *l = DialogLetters(resourceId); *l; ++l)
        if (ticked.find(*l) != std::string::npos && n < kLetterSelectionSize)
            input.selection[n++] = *l;
    return input;
}

void ReportRowsTooLong(int count) {
    if (count > 0)
        Plat().MessageBox(RowsTooLongText(count), "NC Utility", MB_OK | MB_ICONEXCLAMATION);
}

int RunRenumberPass(const RenumberInput &input, const RowRange &range, const Progress &progress) {
    return RenumberRows(range, input.increment, input.start, input.numberAll, input.limit,
                        input.digits, progress);
}

int RunValuePass(int resourceId, const ValueInput &input, const RowRange &range,
                 const Progress &progress) {
    progress.ReportPhase(PhaseOf(resourceId));
    float perLetter[26] = {}; // every letter starts from 0 for each pass
    int leftUnchanged = RewriteWordValues(range, input.selection,
                                          MakeTransform(resourceId, input.factor, perLetter),
                                          input.precision, progress);
    MarkModified();
    return leftUnchanged;
}

void CommandRenumber() {
    SetCaretVisible(false);
    RenumberInput input;
    if (RunModalView(IDD_RENUMBER, RenumberDialogProc, &input) == IDOK) {
        Plat().SetCursor(CursorKind::IBeam);
        CursorKind previous = BeginWaitCursor();
        int leftUnchanged = RunRenumberPass(input, UtilityRowRange(), StatusLineProgress());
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
        int leftUnchanged = StripLineNumbers(UtilityRowRange(), StatusLineProgress());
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

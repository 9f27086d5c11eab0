// The NC Utils command handlers and the dialogs that collect their input.
#include "app/nc_commands.h"
#include "app/app_internal.h"

#include "app/app.h"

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

#include "ncreader/nc_reader.h"

#include <algorithm>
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
        input.dialect = OpenFileDialect();
        std::string text;
        int tooLong = 0;
        if (input.selection[0] == '\0') {
            text = "No axis was ticked: nothing was changed.";
        } else {
            const ValuePassSummary summary =
                RunValuePass(resourceId, input, UtilityRowRange(), StatusLineProgress());
            text = summary.refused ? RefusedDialectText(Store.CurrentFile, input.dialect)
                                   : ValuePassSummaryText(summary);
            tooLong = summary.tooLongRows;
        }
        EndWaitCursor(previous);
        ShowStatusMessage(7);
        ReportRowsTooLong(tooLong);
        Plat().MessageBox(text, "NC Utility", MB_OK | MB_ICONINFORMATION);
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
    return ""; // the factor field starts empty, and so does the precision: none chosen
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
    if (HasFactorField(resourceId)) {
        // The number the field starts with; nothing readable is 0.
        const std::string text = Cut(TextOf(texts, IDC_FACTOR), 19);
        DecimalLiteral literal;
        if (ParseDecimal(std::string_view(text).substr(0, DecimalLiteralLength(text)), literal) ==
            DecimalRead::Ok)
            input.factor = literal.value;
    }
    const std::string precision = Cut(TextOf(texts, IDC_PRECISION), 4);
    if (!precision.empty())
        input.precision =
            std::min<int>(static_cast<int>(FieldDigitsValue(precision)), kMaxPrecision);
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

int RunRenumberPass(const RenumberInput &input, const RowRange &range, const Progress &progress,
                    Dialect dialect, JumpTargetReport *report) {
    return RenumberRows(range, input.increment, input.start, input.numberAll, input.limit,
                        input.digits, progress, dialect, report);
}

ValuePassSummary RunValuePass(int resourceId, const ValueInput &input, const RowRange &range,
                              const Progress &progress) {
    progress.ReportPhase(PhaseOf(resourceId));
    ValuePassOptions options;
    switch (resourceId) {
    case IDD_SHIFT:
        options.kind = ValuePassKind::Shift;
        break;
    case IDD_SCALE:
        options.kind = ValuePassKind::Scale;
        break;
    case IDD_ABS2INCR:
        options.kind = ValuePassKind::AbsoluteToIncremental;
        break;
    default:
        options.kind = ValuePassKind::IncrementalToAbsolute;
        break;
    }
    options.amount = input.factor;
    options.precision = input.precision;
    options.letters = input.selection;
    options.dialect = input.dialect;
    return RunWordValuePass(range, options, progress);
}

Dialect OpenFileDialect() {
    auto known = App.FileDialects.find(Store.CurrentFile);
    return known != App.FileDialects.end() ? known->second : FileDialect(Store.CurrentFile);
}

void ShowDialect() {
    const bool open = Store.FileOpen != 0;
    Plat().SetStatusField(STATUS_DIALECT, open ? std::string(DialectName(View.Dialect)) : "");
    constexpr std::pair<int, Dialect> kItems[] = {{IDM_DIALECT_FANUC, Dialect::Fanuc},
                                                  {IDM_DIALECT_LINUXCNC, Dialect::LinuxCnc},
                                                  {IDM_DIALECT_GRBL, Dialect::Grbl},
                                                  {IDM_DIALECT_SIEMENS, Dialect::Siemens},
                                                  {IDM_DIALECT_HEIDENHAIN, Dialect::Heidenhain}};
    for (const auto &[id, dialect] : kItems)
        Plat().CheckMenuItem(id, open && View.Dialect == dialect);
}

void UseFileDialect() {
    if (Store.FileOpen) {
        const Dialect dialect = OpenFileDialect();
        MutableApp.FileDialects[Store.CurrentFile] = dialect;
        SetDialect(dialect);
    }
    ShowDialect();
}

void ChooseFileDialect(Dialect dialect) {
    if (!Store.FileOpen)
        return;
    MutableApp.FileDialects[Store.CurrentFile] = dialect;
    SetDialect(dialect);
    ShowDialect();
}

Dialect FileDialect(const std::string &fileName) {
    std::vector<std::string> rows;
    for (RowIndex row = 0; row < Store.LastRow && row < kDialectDetectRows; ++row)
        rows.emplace_back(ReadRowText(row).Text);
    std::vector<std::string_view> views(rows.begin(), rows.end());
    return DetectDialect(fileName, views);
}

void CommandRenumber() {
    SetCaretVisible(false);
    RenumberInput input;
    if (RunModalView(IDD_RENUMBER, RenumberDialogProc, &input) == IDOK) {
        Plat().SetCursor(CursorKind::IBeam);
        CursorKind previous = BeginWaitCursor();
        const Dialect dialect = OpenFileDialect();
        if (dialect == Dialect::Heidenhain) {
            EndWaitCursor(previous);
            ShowStatusMessage(7);
            Plat().MessageBox(RefusedDialectText(Store.CurrentFile, dialect), "NC Utility",
                              MB_OK | MB_ICONINFORMATION);
            SetCaretVisible(true);
            return;
        }
        JumpTargetReport jumps;
        int leftUnchanged =
            RunRenumberPass(input, UtilityRowRange(), StatusLineProgress(), dialect, &jumps);
        RepaintView(kMainWindow);
        ShowStatusMessage(7); // "Renumbering file..." is over
        ReportRowsTooLong(leftUnchanged);
        const std::string targets = JumpTargetText(jumps);
        Plat().MessageBox(targets.empty() ? "Renumber Complete." : "Renumber Complete. " + targets,
                          "NC Utility", MB_OK | MB_ICONINFORMATION);
        EndWaitCursor(previous);
    }
    SetCaretVisible(true);
}

void CommandStrip() {
    SetCaretVisible(false);
    const bool marked = CurrentBlock().Kind != BlockKind::None;
    int answer =
        Plat().MessageBox(marked ? "Strip line numbers from the marked block. Are you sure?"
                                 : "Strip line numbers from the whole file. Are you sure?",
                          "Strip Line Numbers", MB_YESNO | MB_ICONQUESTION);
    if (answer == IDYES) {
        CursorKind previous = BeginWaitCursor();
        JumpTargetReport jumps;
        int leftUnchanged =
            StripLineNumbers(UtilityRowRange(), StatusLineProgress(), OpenFileDialect(), &jumps);
        ReportRowsTooLong(leftUnchanged);
        ShowStatusMessage(7);
        const std::string targets = JumpTargetText(jumps);
        Plat().MessageBox(targets.empty() ? "Line numbers stripped."
                                          : "Line numbers stripped. " + targets,
                          "NC Utility", MB_OK | MB_ICONINFORMATION);
        EndWaitCursor(previous);
    }
    SetCaretVisible(true);
}

void CommandShift() { RunValueCommand(IDD_SHIFT); }
void CommandScale() { RunValueCommand(IDD_SCALE); }
void CommandAbsToIncr() { RunValueCommand(IDD_ABS2INCR); }
void CommandIncrToAbs() { RunValueCommand(IDD_INCR2ABS); }

} // namespace vantor

#include "resources/dialog_sets.h"
#include "resources/nc_dialog_ids.h"

namespace vantor {

namespace {

using K = ControlKind;

constexpr const char *kNineDigits = "@LIMIT(9)@INCLUDE(0123456789)";
constexpr const char *kFiveDigits = "@LIMIT(5)@INCLUDE(0123456789)";
constexpr const char *kOneDigit = "@LIMIT(1)@INCLUDE(0123456789)";
constexpr const char *kFactor = "@LIMIT(9)@INCLUDE(0123456789.-)";
constexpr const char *kPrecision = "@LIMIT(1)@INCLUDE(0123456789)@RNG(0,9)@BEEP";

// Check boxes of the letters, six to a row in letter order, so that Tab (template order)
// meets them in their letter order and in the order they are read. Each box's letter is its
// mnemonic: Alt+X ticks X.
void AddLetterBoxes(std::vector<ControlTemplate> &controls, const char *letters, int top) {
    for (int i = 0; letters[i]; ++i) {
        int column = i % 6, row = i / 6;
        controls.push_back({K::CheckBox, LetterBoxId(letters[i]), std::string("&") + letters[i],
                            20 + column * 32, top + row * 14, 24, 10});
    }
}

void AddButtons(std::vector<ControlTemplate> &controls, int width, int top) {
    controls.push_back({K::DefaultButton, 1, "OK", width / 2 - 60, top, 50, 14});
    controls.push_back({K::Button, 2, "Cancel", width / 2 + 10, top, 50, 14});
}

DialogTemplate RenumberDialog() {
    DialogTemplate d{IDD_RENUMBER, "Renumber", "RENUMBER", 210, 134, {}};
    d.controls = {
        {K::Label, 150, "STARTING NUMBER:", 12, 12, 90, 10},
        {K::Edit, IDC_RENUM_START, "", 110, 10, 60, 12, kNineDigits},
        {K::Label, 151, "INCREMENT:", 12, 30, 90, 10},
        {K::Edit, IDC_RENUM_INCREMENT, "", 110, 28, 36, 12, kFiveDigits},
        {K::Label, 152, "NO.  of DIGITS:", 12, 48, 90, 10},
        {K::Edit, IDC_RENUM_DIGITS, "", 110, 46, 16, 12, kOneDigit},
        {K::Label, 153, "LINE NUMBER LIMIT:", 12, 66, 90, 10},
        {K::Edit, IDC_RENUM_LIMIT, "", 110, 64, 60, 12, kNineDigits},
        {K::Label, 154, "(enter 0 for no limit)", 110, 78, 90, 8},
        {K::CheckBox, IDC_RENUM_NUMBER_ALL, "Number Blocks Not Currently Numbered", 12, 94, 186,
         10},
    };
    AddButtons(d.controls, d.width, 112);
    return d;
}

DialogTemplate FactorDialog(int id, const char *viewName, const char *caption,
                            const char *factorLabel) {
    DialogTemplate d{id, viewName, caption, 220, 146, {}};
    d.controls = {
        {K::Label, 150, factorLabel, 12, 12, 90, 10},
        {K::Edit, IDC_FACTOR, "", 110, 10, 50, 12, kFactor},
        {K::Label, 151, "DECIMAL PRECISION:", 12, 30, 90, 10},
        {K::Edit, IDC_PRECISION, "", 110, 28, 16, 12, kPrecision},
        {K::Label, 152, "DIMENSIONS TO APPLY FACTOR TO:", 12, 50, 196, 10},
    };
    AddLetterBoxes(d.controls, kFactorLetters, 64);
    AddButtons(d.controls, d.width, 124);
    return d;
}

DialogTemplate ConversionDialog(int id, const char *viewName, const char *caption,
                                const char *boxesLabel) {
    DialogTemplate d{id, viewName, caption, 262, 128, {}};
    d.controls = {
        {K::Label, 151, "DECIMAL PRECISION:", 12, 12, 90, 10},
        {K::Edit, IDC_PRECISION, "", 110, 10, 16, 12, kPrecision},
        {K::Label, 152, boxesLabel, 12, 32, 238, 10},
    };
    AddLetterBoxes(d.controls, kConversionLetters, 46);
    AddButtons(d.controls, d.width, 106);
    return d;
}

} // namespace

// Renumber (300), Scale (400), Shift (500), Absolute to Incremental (600),
// Incremental to Absolute (700).
const std::vector<DialogTemplate> &NcDialogs() {
    static const std::vector<DialogTemplate> dialogs = {
        RenumberDialog(),
        FactorDialog(IDD_SCALE, "Scale", "SCALE DIMENSIONS", "SCALE FACTOR:"),
        FactorDialog(IDD_SHIFT, "Shift", "SHIFT DIMENSIONS", "SHIFT FACTOR:"),
        ConversionDialog(IDD_ABS2INCR, "AbsToIncr", "ABSOLUTE TO INCREMENTAL",
                         "DIMENSIONS TO CHANGE FROM ABSOLUTE TO INCREMENTAL:"),
        ConversionDialog(IDD_INCR2ABS, "IncrToAbs", "INCREMENTAL TO ABSOLUTE",
                         "DIMENSIONS TO CHANGE FROM INCREMENTAL TO ABSOLUTE:"),
    };
    return dialogs;
}

} // namespace vantor

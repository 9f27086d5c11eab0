// Control ids of the NC utility dialogs (Renumber 300, Scale 400, Shift 500,
// Absolute to Incremental 600, Incremental to Absolute 700).
#pragma once

namespace vantor {

enum : int {
    IDC_RENUM_START = 101,
    IDC_RENUM_INCREMENT = 102,
    IDC_RENUM_DIGITS = 103,
    IDC_RENUM_LIMIT = 104,
    IDC_RENUM_NUMBER_ALL = 105,

    IDC_FACTOR = 101,    // Shift and Scale only
    IDC_PRECISION = 102, // Shift, Scale and both conversions
};

// The letters of the Shift and Scale check boxes, in the order a selection is built; the
// conversions use the same order without R.
constexpr const char *kFactorLetters = "ABCDEFIJKRSUVWXYZ";
constexpr const char *kConversionLetters = "ABCDEFIJKSUVWXYZ";

// The check box of an address letter, the same id in every dialog that has one.
constexpr int LetterBoxId(char letter) { return 200 + (letter - 'A'); }

} // namespace vantor

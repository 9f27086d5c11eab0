// Control ids of the macro dialogs (Record Macro 1500, Play Macro 1600, the step dialog 1700
// and the continuous run 1800).
#pragma once

namespace vantor {

enum : int {
    IDC_MACRO_NAME = 100,       // Record: the name field
    IDC_RECORD_LIST = 102,      // Record: the names
    IDC_RECORD = 154,           // Record: "Record"
    IDC_PLAY_LIST = 101,        // Play: the names
    IDC_RUN_CONTINUOUSLY = 102, // Play: "Run Continuously"
    IDC_STEP_THROUGH = 103,     // Play: "Step Through"
    IDC_DELETE_MACRO = 121,     // Record and Play: "Delete Macro"
    IDC_STEP = 122,             // step dialog: "Step"
};

// The longest macro name; the file's name field holds it and its terminator.
constexpr int kMacroNameLength = 33;

} // namespace vantor

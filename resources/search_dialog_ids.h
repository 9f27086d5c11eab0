// Control ids of the search dialogs: Find (1300) and its step dialog (1400), Find and Replace
// (800) and its step dialog Replace (1200).
#pragma once

namespace vantor {

enum : int {
    IDC_FIND_TEXT = 101,    // "Find What:" in 1300 and 800
    IDC_REPLACE_TEXT = 102, // "Replace With:" in 800
    IDC_FIND_DOWN = 103,
    IDC_FIND_UP = 104,
    IDC_FIND_NEXT = 105,   // "Find Next" in 1400 and 800, "&Find Next" in 1200
    IDC_FIND_DONE = 106,   // "Done" in 1400, "&Done" in 1200
    IDC_REPLACE_ALL = 107, // "Replace All" in 800, "Replace &All" in 1200
    IDC_REPLACE_ONE = 108, // "&Replace" in 1200
    IDC_MATCH_CASE = 109,  // the options, in 1300 and 800
    IDC_WHOLE_WORD = 110,
    IDC_REGULAR_EXPRESSION = 111,
};

} // namespace vantor

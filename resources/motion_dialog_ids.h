// Control ids of the motion dialogs: Program Info (2200) and Machine Profile (2300).
#pragma once

namespace vantor {

enum : int {
    // Program Info
    IDC_INFO_FIGURES = 101,  // the figures so far, one line each
    IDC_INFO_TOOLS = 102,    // the tools in order
    IDC_INFO_PROBLEMS = 103, // the problems, each with its row
    IDC_INFO_GOTO = 1,       // "&Go to Row": the caret to the chosen problem's row
    IDC_INFO_CLOSE = 2,      // "&Close"
    IDC_INFO_STOP = 104,     // "&Stop"
    IDC_INFO_MACHINE = 105,  // "&Machine..."

    // Machine Profile: the fields in the order of kProfileFields
    IDC_PROFILE_FIRST_FIELD = 110,
    IDC_PROFILE_OK = 1,
    IDC_PROFILE_CANCEL = 2,
};

} // namespace vantor

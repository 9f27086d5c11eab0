#include "platform/messages.h"
#include "resources/dialog_sets.h"
#include "resources/search_dialog_ids.h"

namespace vantor {

// Find (1300) with its step dialog (1400), Find and Replace (800) with its step dialog (1200).
// Controls are listed in Tab order, the options last so that the keys from a field to the
// buttons stay as they were; the search fields hold up to 255 characters.
const std::vector<DialogTemplate> &SearchDialogs() {
    using K = ControlKind;
    static const char *const kText = "@LIMIT(255)";
    static const std::vector<DialogTemplate> dialogs = {
        {IDD_FIND,
         "IDD_FIND",
         "Find",
         220,
         136,
         {{K::Label, 150, "Find What:", 10, 12, 50, 10},
          {K::Edit, IDC_FIND_TEXT, "", 62, 10, 148, 12, kText},
          {K::GroupBox, 151, "Search Direction", 10, 32, 110, 48},
          {K::RadioButton, IDC_FIND_DOWN, "Down", 20, 46, 80, 12},
          {K::RadioButton, IDC_FIND_UP, "Up", 20, 62, 80, 12},
          {K::DefaultButton, IDOK, "Find", 150, 40, 60, 14},
          {K::Button, IDCANCEL, "Cancel", 150, 62, 60, 14},
          {K::CheckBox, IDC_MATCH_CASE, "Match case", 12, 86, 110, 12},
          {K::CheckBox, IDC_WHOLE_WORD, "Whole word", 12, 100, 110, 12},
          {K::CheckBox, IDC_REGULAR_EXPRESSION, "Regular expression", 12, 114, 110, 12}}},
        {IDD_FIND_STEP,
         "IDD_FIND_STEP",
         "Find",
         140,
         36,
         {{K::DefaultButton, IDC_FIND_NEXT, "Find Next", 10, 11, 56, 14},
          {K::Button, IDC_FIND_DONE, "Done", 74, 11, 56, 14}}},
        {IDD_FIND_REPLACE,
         "IDD_FIND_REPLACE",
         "FIND AND REPLACE",
         240,
         100,
         {{K::Label, 150, "Find What:", 10, 12, 56, 10},
          {K::Edit, IDC_FIND_TEXT, "", 70, 10, 160, 12, kText},
          {K::Label, 151, "Replace With:", 10, 32, 56, 10},
          {K::Edit, IDC_REPLACE_TEXT, "", 70, 30, 160, 12, kText},
          {K::DefaultButton, IDC_FIND_NEXT, "Find Next", 18, 76, 60, 14},
          {K::Button, IDC_REPLACE_ALL, "Replace All", 90, 76, 60, 14},
          {K::Button, IDCANCEL, "Cancel", 162, 76, 60, 14},
          {K::CheckBox, IDC_MATCH_CASE, "Match case", 10, 52, 58, 12},
          {K::CheckBox, IDC_WHOLE_WORD, "Whole word", 72, 52, 58, 12},
          {K::CheckBox, IDC_REGULAR_EXPRESSION, "Regular expression", 134, 52, 96, 12}}},
        {IDD_REPLACE_STEP,
         "IDD_REPLACE_STEP",
         "Replace",
         236,
         36,
         {{K::DefaultButton, IDC_REPLACE_ONE, "&Replace", 8, 11, 50, 14},
          {K::Button, IDC_FIND_DONE, "&Done", 64, 11, 50, 14},
          {K::Button, IDC_REPLACE_ALL, "Replace &All", 120, 11, 50, 14},
          {K::Button, IDC_FIND_NEXT, "&Find Next", 176, 11, 52, 14}}},
    };
    return dialogs;
}

} // namespace vantor

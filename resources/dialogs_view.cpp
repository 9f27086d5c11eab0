#include "resources/dialog_sets.h"

namespace vantor {

// Move To Row (900) and Move To Line Number (1000): a digits-only field of up to 9
// characters, OK and Cancel.
const std::vector<DialogTemplate> &ViewDialogs() {
    using K = ControlKind;
    static const char *const kDigits = "@LIMIT(9)@INCLUDE(0123456789)";
    static const std::vector<DialogTemplate> dialogs = {
        {IDD_ROW_GOTO,
         "IDD_ROW_GOTO",
         "MOVE TO ROW",
         140,
         62,
         {{K::Label, 104, "ROW NO:", 10, 14, 40, 10},
          {K::Edit, 105, "", 52, 12, 76, 12, kDigits},
          {K::DefaultButton, 1, "OK", 18, 38, 46, 14},
          {K::Button, 2, "Cancel", 76, 38, 46, 14}}},
        {IDD_LINE_GOTO,
         "IDD_LINE_GOTO",
         "MOVE TO LINE NUMBER",
         140,
         62,
         {{K::Label, 100, "LINE NO:", 10, 14, 40, 10},
          {K::Edit, 101, "", 52, 12, 76, 12, kDigits},
          {K::DefaultButton, 1, "OK", 18, 38, 46, 14},
          {K::Button, 2, "Cancel", 76, 38, 46, 14}}},
    };
    return dialogs;
}

} // namespace vantor

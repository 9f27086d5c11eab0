#include "resources/dialog_sets.h"

namespace vantor {

const std::vector<DialogTemplate> &ShellDialogs() {
    using K = ControlKind;
    static const std::vector<DialogTemplate> dialogs = {
        {IDD_STATUS_LINE,
         "StatusLine",
         "",
         487,
         14,
         {{K::StatusField, STATUS_MESSAGE, "", 6, 2, 196, 10},
          {K::StatusField, STATUS_TITLE, "", 207, 2, 103, 10},
          {K::StatusField, STATUS_ENCODING, "", 314, 2, 34, 10},
          {K::StatusField, STATUS_OVR, "", 355, 2, 24, 10},
          {K::StatusField, STATUS_ROW, "", 386, 2, 43, 10},
          {K::StatusField, STATUS_COLUMN, "", 432, 2, 27, 10},
          {K::Icon, STATUS_ICON, "COL9", 469, 4, 9, 6}}},
        {IDD_ABOUT,
         "About",
         "About Vantor NC Editor",
         200,
         110,
         {{K::Icon, 100, "VANTOR", 12, 12, 24, 24},
          {K::Label, 101, "Vantor NC Editor", 48, 12, 140, 10},
          {K::Label, 102, kVersionText, 48, 24, 140, 10},
          {K::Label, 103, "An editor for CNC part programs of any length.", 48, 40, 140, 20},
          {K::Label, 104, "Renumber, shift, scale, convert, compare and print NC programs.", 48, 62,
           140, 20},
          {K::DefaultButton, 1, "OK", 75, 88, 50, 14}}},
    };
    return dialogs;
}

} // namespace vantor

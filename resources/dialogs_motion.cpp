#include "resources/dialog_sets.h"
#include "resources/motion_dialog_ids.h"

namespace vantor {

// Program Info (2200) and Machine Profile (2300). Controls are listed in Tab order.
const std::vector<DialogTemplate> &MotionDialogs() {
    using K = ControlKind;
    static const std::vector<DialogTemplate> dialogs = {
        {IDD_PROGRAM_INFO,
         "IDD_PROGRAM_INFO",
         "Program Info",
         420,
         300,
         {{K::OwnerDraw, IDC_INFO_FIGURES, "", 6, 6, 408, 150, "", "Program figures"},
          {K::Label, 201, "&Tools:", 6, 160, 100, 10},
          {K::ListBox, IDC_INFO_TOOLS, "", 6, 170, 408, 40, "", "Tools in order"},
          {K::Label, 202, "&Problems (Enter or double-click goes to the row):", 6, 214, 300, 10},
          {K::ListBox, IDC_INFO_PROBLEMS, "", 6, 224, 408, 52, "", "Problems"},
          {K::DefaultButton, IDC_INFO_GOTO, "&Go to Row", 6, 282, 64, 14},
          {K::Button, IDC_INFO_MACHINE, "&Machine...", 76, 282, 64, 14},
          {K::Button, IDC_INFO_STOP, "&Stop", 146, 282, 64, 14},
          {K::Button, IDC_INFO_CLOSE, "&Close", 350, 282, 64, 14}}},
        {IDD_MACHINE_PROFILE,
         "IDD_MACHINE_PROFILE",
         "Machine Profile",
         230,
         196,
         {{K::Label, 211, "&Rapid rate (mm/min):", 8, 10, 120, 10},
          {K::Edit, IDC_PROFILE_FIRST_FIELD + 0, "", 140, 8, 80, 12, "@LIMIT(14)"},
          {K::Label, 212, "&Tool change (s):", 8, 28, 120, 10},
          {K::Edit, IDC_PROFILE_FIRST_FIELD + 1, "", 140, 26, 80, 12, "@LIMIT(14)"},
          {K::Label, 213, "&Corner deviation (mm):", 8, 46, 120, 10},
          {K::Edit, IDC_PROFILE_FIRST_FIELD + 2, "", 140, 44, 80, 12, "@LIMIT(14)"},
          {K::Label, 214, "&X rate (mm/min):", 8, 64, 120, 10},
          {K::Edit, IDC_PROFILE_FIRST_FIELD + 3, "", 140, 62, 80, 12, "@LIMIT(14)"},
          {K::Label, 215, "&Y rate (mm/min):", 8, 82, 120, 10},
          {K::Edit, IDC_PROFILE_FIRST_FIELD + 4, "", 140, 80, 80, 12, "@LIMIT(14)"},
          {K::Label, 216, "&Z rate (mm/min):", 8, 100, 120, 10},
          {K::Edit, IDC_PROFILE_FIRST_FIELD + 5, "", 140, 98, 80, 12, "@LIMIT(14)"},
          {K::Label, 217, "X &acceleration (mm/s\xC2\xB2):", 8, 118, 120, 10},
          {K::Edit, IDC_PROFILE_FIRST_FIELD + 6, "", 140, 116, 80, 12, "@LIMIT(14)"},
          {K::Label, 218, "Y acc&eleration (mm/s\xC2\xB2):", 8, 136, 120, 10},
          {K::Edit, IDC_PROFILE_FIRST_FIELD + 7, "", 140, 134, 80, 12, "@LIMIT(14)"},
          {K::Label, 219, "Z acce&leration (mm/s\xC2\xB2):", 8, 154, 120, 10},
          {K::Edit, IDC_PROFILE_FIRST_FIELD + 8, "", 140, 152, 80, 12, "@LIMIT(14)"},
          {K::DefaultButton, IDC_PROFILE_OK, "OK", 60, 174, 50, 14},
          {K::Button, IDC_PROFILE_CANCEL, "Cancel", 120, 174, 50, 14}}},
    };
    return dialogs;
}

} // namespace vantor

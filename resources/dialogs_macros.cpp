#include "platform/messages.h"
#include "resources/dialog_sets.h"
#include "resources/macro_dialog_ids.h"

namespace vantor {

// Record Macro (1500), Play Macro (1600), the step dialog Run Macro (1700) and the continuous
// Macro Run (1800).
const std::vector<DialogTemplate> &MacroDialogs() {
    using K = ControlKind;
    static const std::vector<DialogTemplate> dialogs = {
        {IDD_RECORD_MACRO,
         "RecordMacro",
         "Record Macro",
         200,
         132,
         {{K::Label, 150, "Macro Name:", 10, 10, 60, 10},
          {K::Edit, IDC_MACRO_NAME, "", 72, 8, 118, 12, "@LIMIT(33)"},
          {K::ListBox, IDC_RECORD_LIST, "", 10, 26, 120, 96},
          {K::DefaultButton, IDC_RECORD, "Record", 140, 26, 50, 14},
          {K::Button, IDCANCEL, "Cancel", 140, 46, 50, 14},
          {K::Button, IDC_DELETE_MACRO, "Delete Macro", 140, 108, 50, 14}}},
        {IDD_PLAY_MACRO,
         "PlayMacro",
         "Play Macro",
         224,
         118,
         {{K::ListBox, IDC_PLAY_LIST, "", 10, 10, 120, 98},
          {K::DefaultButton, IDC_RUN_CONTINUOUSLY, "&Run Continuously", 140, 10, 74, 14},
          {K::Button, IDC_STEP_THROUGH, "&Step Through", 140, 30, 74, 14},
          {K::Button, IDCANCEL, "&Cancel", 140, 50, 74, 14},
          {K::Button, IDC_DELETE_MACRO, "&Delete Macro", 140, 94, 74, 14}}},
        {IDD_STEP_MACRO,
         "StepMacro",
         "Run Macro",
         140,
         56,
         {{K::Label, 150, "Step plays the macro once.", 10, 10, 120, 10},
          {K::DefaultButton, IDC_STEP, "Step", 18, 32, 46, 14},
          {K::Button, IDCANCEL, "Cancel", 76, 32, 46, 14}}},
        {IDD_RUN_MACRO,
         "RunMacro",
         "Macro Run",
         140,
         56,
         {{K::Label, 150, "Playing the macro...", 10, 10, 120, 10},
          {K::DefaultButton, IDCANCEL, "Stop", 45, 32, 50, 14}}},
    };
    return dialogs;
}

} // namespace vantor

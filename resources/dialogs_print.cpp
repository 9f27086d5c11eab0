#include "resources/dialog_sets.h"
#include "resources/print_dialog_ids.h"

namespace vantor {

// Print Compare Results (2100).
const std::vector<DialogTemplate> &PrintDialogs() {
    using K = ControlKind;
    static const std::vector<DialogTemplate> dialogs = {
        {IDD_COMPAREPRINT,
         "IDD_COMPAREPRINT",
         "Print Compare Results",
         180,
         104,
         {{K::Label, IDC_PRINT_PRINTER, "Default Printer", 12, 10, 156, 10},
          {K::GroupBox, -1, "Print Options", 12, 26, 156, 46},
          {K::RadioButton, IDC_PRINT_ALL, "All", 24, 38, 130, 12},
          {K::RadioButton, IDC_PRINT_DIFFERENCES_ONLY, "Differences Only", 24, 54, 130, 12},
          {K::DefaultButton, 1, "OK", 30, 82, 50, 14},
          {K::Button, 2, "Cancel", 100, 82, 50, 14}}},
    };
    return dialogs;
}

} // namespace vantor

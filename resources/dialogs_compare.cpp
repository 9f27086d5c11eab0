#include "resources/compare_dialog_ids.h"
#include "resources/dialog_sets.h"

namespace vantor {

// COMPARE FILES (1900) and Compare Results (2000). Controls are listed in Tab order; the
// mnemonics make both usable from the keyboard alone.
const std::vector<DialogTemplate> &CompareDialogs() {
    using K = ControlKind;
    static const std::vector<DialogTemplate> dialogs = {
        {IDD_COMPARE_FILES,
         "IDD_COMPARE_FILES",
         "COMPARE FILES",
         131,
         190,
         {{K::CheckBox, IDC_COMPARE_FEWEST, "&Fewest changes", 12, 8, 100, 12},
          {K::Label, 150, "Lines to ", 12, 26, 60, 10},
          {K::Label, 151, "&Look Ahead :", 12, 38, 60, 10},
          {K::Edit, IDC_COMPARE_LOOK_AHEAD, "", 76, 34, 30, 12, "@LIMIT(30)", "Lines to Look Ahead",
           "", true},
          {K::CheckBox, IDC_COMPARE_IGNORE_SPACES, "&Ignore Spaces", 12, 58, 100, 12},
          {K::GroupBox, 152, "", 8, 76, 115, 76},
          {K::Label, 153, "Matches:", 18, 88, 44, 10},
          {K::StatusField, IDC_COMPARE_MATCHES, "", 64, 86, 50, 12},
          {K::Label, 154, "Mods    :", 18, 104, 44, 10},
          {K::StatusField, IDC_COMPARE_MODS, "", 64, 102, 50, 12},
          {K::Label, 155, "Inserts  :", 18, 120, 44, 10},
          {K::StatusField, IDC_COMPARE_INSERTS, "", 64, 118, 50, 12},
          {K::Label, 156, "Deletes :", 18, 136, 44, 10},
          {K::StatusField, IDC_COMPARE_DELETES, "", 64, 134, 50, 12},
          {K::DefaultButton, IDC_COMPARE_START, "&Compare", 12, 164, 50, 14},
          {K::Button, IDC_COMPARE_STOP, "&Stop", 70, 164, 50, 14}}},
        {IDD_COMPARE_RESULTS,
         "IDD_COMPARE_RESULTS",
         "Compare Results",
         362,
         198,
         {{K::Label, IDC_RESULTS_FILE1, "File 1", 8, 4, 156, 10},
          {K::Label, IDC_RESULTS_DIFFS, "Diffs.", 168, 4, 26, 10},
          {K::Label, IDC_RESULTS_FILE2, "File 2", 198, 4, 156, 10},
          {K::Label, IDC_RESULTS_COUNTERS, "", 8, 16, 240, 10},
          {K::StatusField, IDC_RESULTS_MESSAGE, "", 250, 15, 106, 11},
          {K::OwnerDraw, IDC_RESULTS_PANE, "", 6, 28, 334, 98, "", "Compare results"},
          {K::OwnerDraw, IDC_RESULTS_MAP, "", 340, 28, 6, 98, "", "Where the differences lie",
           "Where the differences lie: click to go there"},
          {K::ScrollBar, IDC_RESULTS_SCROLL, "", 346, 28, 10, 98, "", "Results, page by page"},
          {K::Label, IDC_RESULTS_LEFT_LABEL, " Left (current file)", 6, 130, 120, 10},
          {K::OwnerDraw, IDC_RESULTS_LEFT, "", 6, 140, 350, 14, "", "Line of the current file"},
          {K::Label, IDC_RESULTS_RIGHT_LABEL, "Right (original file)", 6, 156, 120, 10},
          {K::OwnerDraw, IDC_RESULTS_RIGHT, "", 6, 166, 350, 14, "", "Line of the original file"},
          {K::DefaultButton, IDC_RESULTS_SEARCH_FWD, "SEARCH &FWD", 6, 182, 74, 14},
          {K::Button, IDC_RESULTS_SEARCH_REV, "SEARCH &REV", 86, 182, 74, 14},
          {K::Button, IDC_RESULTS_PRINT, "&PRINT RESULTS", 166, 182, 84, 14},
          {K::Button, IDC_RESULTS_EXIT, "E&XIT", 296, 182, 60, 14}},
         true},
    };
    return dialogs;
}

} // namespace vantor

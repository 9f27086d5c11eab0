// The compare dialogs driven through the whole editor on the headless platform: F6 with a
// file chosen in the open dialog, COMPARE FILES and the Compare Results screen scripted.
#pragma once

#include "tests/support/editor_fixture.h"

#include "compare/compare_engine.h"
#include "compare/ui/compare_dialogs.h"
#include "resources/compare_dialog_ids.h"
#include "resources/resources.h"

#include <functional>
#include <string>

namespace vantor {

// The results screen over the headless window of 800 x 600 pixels in 8 x 16 cells: a pane of
// 752 x 408 pixels, so 25 rows (PageRows 24) of 93 columns.
constexpr int kPageRows = 24;
constexpr int kPaneColumns = 93;

// The colours of the markers, 0x00BBGGRR.
constexpr Color kSameBlue = 0xFF0000;
constexpr Color kModGreen = 0x00C800;
constexpr Color kInsRed = 0x0000FF;
constexpr Color kDelPurple = 0xC800C8;

// "N<n> G01 X<n>" for n = from .. to, one a line, LF ended.
inline std::string NumberedLines(int from, int to) {
    std::string text;
    for (int n = from; n <= to; ++n)
        text += "N" + std::to_string(n) + " G01 X" + std::to_string(n) + "\n";
    return text;
}

// A pane row as the screen shows it: one blank cell, the number of file 1's line (none: 0) in
// the number's columns and a blank, file 1's text in its columns, the marker, file 2's number
// and a blank, file 2's text; trailing blanks dropped. The columns are the screen's own.
inline std::string PaneRow(std::int64_t one, const std::string &left, const std::string &marker,
                           std::int64_t two, const std::string &right) {
    const std::size_t numbers = static_cast<std::size_t>(CompareUi.NumberColumns);
    const std::size_t texts = static_cast<std::size_t>(CompareUi.TextColumns);
    auto number = [&](std::int64_t n) {
        std::string text = n > 0 ? std::to_string(n) : "";
        return std::string(numbers - std::min(numbers, text.size()), ' ') + text + " ";
    };
    std::string row = " " + number(one) + left.substr(0, texts);
    row.resize(1 + numbers + 1 + texts, ' ');
    row += marker + number(two) + right.substr(0, texts);
    size_t end = row.find_last_not_of(' ');
    return row.substr(0, end + 1);
}

class CompareUiTest : public EditorTest {
  protected:
    void TearDown() override {
        EditorTest::TearDown();
        CloseCompareFiles();
    }

    // COMPARE FILES: its default look, then `act` (by default a click on Compare).
    void ExpectCompareDialog(std::function<void(HeadlessDialog &)> act = {}) {
        ed.ui.ExpectDialog(IDD_COMPARE_FILES, [act](HeadlessDialog &d) {
            if (act)
                act(d);
            else
                d.Click(IDC_COMPARE_START);
        });
    }
    void ExpectResults(std::function<void(HeadlessDialog &)> act) {
        ed.ui.ExpectDialog(IDD_COMPARE_RESULTS, std::move(act));
    }
    // F6 on the open file, choosing `file2` in the open dialog.
    void CompareWith(const std::string &file2) {
        ed.ui.ExpectFileDialog(file2);
        ed.Key(VK_F1 + 5);
    }
    // Opens file 1 with `one` and compares it with `two` on the results screen's `act`.
    void CompareTexts(const std::string &one, const std::string &two,
                      std::function<void(HeadlessDialog &)> act) {
        ed.Open(one, "one.nc");
        std::string other = ed.WriteFile("two.nc", two);
        ExpectCompareDialog();
        ExpectResults(std::move(act));
        CompareWith(other);
    }
    static std::string Pane(HeadlessDialog &d, int row) {
        return d.AreaRowText(IDC_RESULTS_PANE, row);
    }
    static std::string Field(HeadlessDialog &d, int id) { return d.AreaRowText(id, 0); }
    std::string Status() const { return ed.ui.StatusField(STATUS_MESSAGE); }
};

} // namespace vantor

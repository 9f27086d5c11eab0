// The Compare Results screen: the pane with its markers in colour, the two fields with the
// first differing character, the keys, SEARCH FWD and REV, the scroll bar counting pages.
#include "tests/compare_ui/compare_ui_flows.h"

namespace vantor {
namespace {

class ResultsScreenTest : public CompareUiTest {
  protected:
    // File 1 of 100 lines; file 2 with line 3 changed, a line inserted after line 5 and line
    // 8 left out; the records: S S M S S I S S D S ...
    void CompareSmallChange(std::function<void(HeadlessDialog &)> act) {
        std::string two = NumberedLines(1, 2) + "N3 G01 X33\n" + NumberedLines(4, 5) + "N55 NEW\n" +
                          NumberedLines(6, 7) + NumberedLines(9, 100);
        CompareTexts(NumberedLines(1, 100), two, std::move(act));
    }
    // File 1 of `lines` lines, file 2 the same with lines `changed` (1-based) changed.
    void CompareChangedLines(int lines, std::vector<int> changed,
                             std::function<void(HeadlessDialog &)> act) {
        std::string two;
        for (int n = 1; n <= lines; ++n)
            two += std::find(changed.begin(), changed.end(), n) != changed.end()
                       ? "N" + std::to_string(n) + " CHANGED\n"
                       : NumberedLines(n, n);
        CompareTexts(NumberedLines(1, lines), two, std::move(act));
    }
    static std::string Line(int n) {
        return "N" + std::to_string(n) + " G01 X" + std::to_string(n);
    }
    // The selection as (record, screen row), and the record on the pane's top row.
    static std::pair<RecordIndex, int> Selection() {
        return {CompareUi.SelectedRecord, CompareUi.SelectedScreenRow};
    }
};

TEST_F(ResultsScreenTest, PaneShowsBothFilesWithEachMarkerInItsColour) {
    CompareSmallChange([this](HeadlessDialog &d) {
        EXPECT_EQ(d.Template().caption, "Compare Results");
        EXPECT_EQ(d.GetText(IDC_RESULTS_FILE1), ed.home + "/one.nc");
        EXPECT_EQ(d.GetText(IDC_RESULTS_FILE2), ed.home + "/two.nc");
        EXPECT_EQ(d.Focus(), IDC_RESULTS_SCROLL);
        EXPECT_EQ(CompareUi.PageRows, kPageRows);
        EXPECT_EQ(CompareUi.TextColumns, kTextColumns);
        const std::vector<std::string> rows = {
            PaneRow(Line(1), " <==> ", Line(1)),      PaneRow(Line(2), " <==> ", Line(2)),
            PaneRow(Line(3), " MOD  ", "N3 G01 X33"), PaneRow(Line(4), " <==> ", Line(4)),
            PaneRow(Line(5), " <==> ", Line(5)),      PaneRow("", " DEL> ", "N55 NEW"),
            PaneRow(Line(6), " <==> ", Line(6)),      PaneRow(Line(7), " <==> ", Line(7)),
            PaneRow(Line(8), " <INS ", ""),           PaneRow(Line(9), " <==> ", Line(9)),
        };
        for (size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(Pane(d, static_cast<int>(r)), rows[r]) << "row " << r;
        // Each marker's characters in its colour, the texts black.
        const int marker = kTextColumns + 2; // "<" after the blank cell and the blank
        const std::pair<int, Color> colours[] = {
            {0, kSameBlue}, {2, kModGreen}, {5, kDelPurple}, {8, kInsRed}};
        for (auto [row, colour] : colours) {
            EXPECT_EQ(d.AreaCell(IDC_RESULTS_PANE, marker, row).text, colour) << "row " << row;
            EXPECT_EQ(d.AreaCell(IDC_RESULTS_PANE, 1, row).text, kBlack);
        }
        // The selected row (record 0) stands out; the others are black on white.
        EXPECT_NE(d.AreaCell(IDC_RESULTS_PANE, 1, 0).background, kWhite);
        EXPECT_EQ(d.AreaCell(IDC_RESULTS_PANE, 1, 1).background, kWhite);
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, FieldsShowTheSelectedLinesAndTheFirstDifferenceInYellowOnRed) {
    CompareTexts("G01 X1.25 Y2\nG00 Z5\nM30\nN40\n", "G01 X1.75 Y2\nG00 Z5 F100\nN40\n",
                 [](HeadlessDialog &d) {
                     // The records: M M D S.
                     EXPECT_EQ(Field(d, IDC_RESULTS_LEFT), " G01 X1.25 Y2");
                     EXPECT_EQ(Field(d, IDC_RESULTS_RIGHT), " G01 X1.75 Y2");
                     const Cell &differing = d.AreaCell(IDC_RESULTS_LEFT, 1 + 7, 0);
                     EXPECT_EQ(differing.ch, '2');
                     EXPECT_EQ(differing.text, 0x00FFFFu);
                     EXPECT_EQ(differing.background, 0x0000FFu);
                     EXPECT_EQ(d.AreaCell(IDC_RESULTS_LEFT, 1 + 6, 0).background, kWhite);
                     EXPECT_EQ(d.AreaCell(IDC_RESULTS_RIGHT, 1 + 7, 0).background, kWhite);
                     // File 1's line ends where file 2's goes on: the place after it is marked.
                     d.Key(VK_DOWN);
                     EXPECT_EQ(d.AreaCell(IDC_RESULTS_LEFT, 1 + 6, 0).background, 0x0000FFu);
                     // A line only file 1 has: the right field is blank.
                     d.Key(VK_DOWN);
                     EXPECT_EQ(Field(d, IDC_RESULTS_LEFT), " M30");
                     EXPECT_EQ(Field(d, IDC_RESULTS_RIGHT), "");
                     EXPECT_EQ(d.AreaCell(IDC_RESULTS_LEFT, 1, 0).background, kWhite);
                     d.Click(IDC_RESULTS_EXIT);
                 });
}

TEST_F(ResultsScreenTest, SearchForwardAndBackStepsFromDifferenceToDifference) {
    // Differences at records 2, 5, 8 (all on the first page), then 40 and 90.
    CompareChangedLines(100, {3, 6, 9, 41, 91}, [this](HeadlessDialog &d) {
        struct Step {
            int button;
            RecordIndex record;
            int screenRow;
        };
        const Step steps[] = {
            {IDC_RESULTS_SEARCH_FWD, 2, 2},
            {IDC_RESULTS_SEARCH_FWD, 5, 5},
            {IDC_RESULTS_SEARCH_FWD, 8, 8},
            // Off the page: on the fourth row.
            {IDC_RESULTS_SEARCH_FWD, 40, 3},
            {IDC_RESULTS_SEARCH_FWD, 90, 3},
            // Back, off the page: three rows above the bottom row...
            {IDC_RESULTS_SEARCH_REV, 40, kPageRows - 3},
            // ...or, that close to record 0, at the top of the list.
            {IDC_RESULTS_SEARCH_REV, 8, 8},
            {IDC_RESULTS_SEARCH_REV, 5, 5},
        };
        for (const Step &s : steps) {
            d.Click(s.button);
            EXPECT_EQ(Selection(), std::make_pair(s.record, s.screenRow)) << s.record;
            EXPECT_EQ(Status(), "                              ");
            EXPECT_EQ(d.Focus(), IDC_RESULTS_SCROLL);
        }
        EXPECT_EQ(Pane(d, 0), PaneRow(Line(1), " <==> ", Line(1)));
        d.Click(IDC_RESULTS_SEARCH_REV);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{2}, 2));
        // Nothing further: a beep and the message, the selection stays.
        int beeps = ed.ui.Beeps();
        d.Click(IDC_RESULTS_SEARCH_REV);
        EXPECT_EQ(ed.ui.Beeps(), beeps + 1);
        EXPECT_EQ(Status(), "NO FURTHER DIFFERENCES");
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{2}, 2));
        d.Key(VK_END);
        d.Click(IDC_RESULTS_SEARCH_FWD);
        EXPECT_EQ(ed.ui.Beeps(), beeps + 2);
        EXPECT_EQ(CompareUi.SelectedRecord, 99); // the selection stays on the last record
        d.Click(IDC_RESULTS_EXIT);
        EXPECT_EQ(Status(), "                              ");
    });
}

TEST_F(ResultsScreenTest, FoundFarBelowStandsOnTheFourthRowOfTheRepaintedPane) {
    CompareChangedLines(200, {150}, [](HeadlessDialog &d) {
        d.Click(IDC_RESULTS_SEARCH_FWD);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{149}, 3));
        EXPECT_EQ(Pane(d, 0), PaneRow(Line(147), " <==> ", Line(147)));
        EXPECT_EQ(Pane(d, 3), PaneRow(Line(150), " MOD  ", "N150 CHANGED"));
        EXPECT_EQ(Field(d, IDC_RESULTS_RIGHT), " N150 CHANGED");
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, KeysMoveTheSelectionAndThePaneAsThePartGivesThem) {
    // 100 lines and the empty records after: records 0 to 99 (LastRecord 99).
    CompareChangedLines(100, {50}, [](HeadlessDialog &d) {
        ASSERT_EQ(Compare.LastRecord, 99);
        const int page = kPageRows + 1;
        struct Move {
            const char *name;
            int key;
            RecordIndex record;
            int screenRow;
        };
        const Move moves[] = {
            {"Up at the top", VK_UP, 0, 0},
            {"Down", VK_DOWN, 1, 1},
            {"Page Down keeps the screen row", VK_NEXT, 1 + page, 1},
            {"Page Up", VK_PRIOR, 1, 1},
            {"Page Up at the top selects record 0", VK_PRIOR, 0, 0},
            {"End: the last page", VK_END, 99, kPageRows},
            {"Down at the end", VK_DOWN, 99, kPageRows},
            {"Up", VK_UP, 98, kPageRows - 1},
            {"Page Down goes no further than LastRecord - PageRows + 1", VK_NEXT, 99,
             kPageRows - 1},
            {"Home", VK_HOME, 0, 0},
            {"Left does nothing", VK_LEFT, 0, 0},
            {"Right does nothing", VK_RIGHT, 0, 0},
        };
        for (const Move &m : moves) {
            d.Key(m.key);
            EXPECT_EQ(Selection(), std::make_pair(m.record, m.screenRow)) << m.name;
            EXPECT_EQ(d.ScrollPos(IDC_RESULTS_SCROLL), m.record / kPageRows) << m.name;
        }
        // Down off the bottom row moves the pane: the selection stays on the bottom row.
        for (int n = 0; n < kPageRows + 3; ++n)
            d.Key(VK_DOWN);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{kPageRows + 3}, kPageRows));
        EXPECT_EQ(Pane(d, 0), PaneRow(Line(4), " <==> ", Line(4)));
        // Up off the top row: the selection on the top row.
        for (int n = 0; n < kPageRows + 1; ++n)
            d.Key(VK_UP);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{2}, 0));
        EXPECT_EQ(Pane(d, 0), PaneRow(Line(3), " <==> ", Line(3)));
        // A page past the last record: the rows after it are blank paper.
        d.Key(VK_END);
        d.Key(VK_NEXT);
        EXPECT_EQ(Pane(d, kPageRows - 1), PaneRow(Line(100), " <==> ", Line(100)));
        EXPECT_EQ(Pane(d, kPageRows), "");
        EXPECT_EQ(d.AreaCell(IDC_RESULTS_PANE, 1, kPageRows).background, kWhite);
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, ScrollBarCountsPagesItsArrowsMoveOneRecordAndItsThumbAPage) {
    CompareChangedLines(100, {50}, [](HeadlessDialog &d) {
        EXPECT_EQ(d.ScrollRange(IDC_RESULTS_SCROLL), std::make_pair(0, 99 / kPageRows));
        d.Scroll(IDC_RESULTS_SCROLL, SB_LINEDOWN);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{1}, 1));
        d.Scroll(IDC_RESULTS_SCROLL, SB_PAGEDOWN);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{1 + kPageRows + 1}, 1));
        d.Scroll(IDC_RESULTS_SCROLL, SB_LINEUP);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{kPageRows + 1}, 0));
        // Thumb at page 5: record 5 * PageRows on top, the selection on its screen row.
        d.Scroll(IDC_RESULTS_SCROLL, SB_THUMBPOSITION, 5);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{5 * kPageRows}, 0));
        EXPECT_EQ(Pane(d, 0), PaneRow(Line(61), " <==> ", Line(61)));
        EXPECT_EQ(d.ScrollPos(IDC_RESULTS_SCROLL), 5);
        d.Scroll(IDC_RESULTS_SCROLL, SB_PAGEUP);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{5 * kPageRows - kPageRows - 1}, 0));
        d.Scroll(IDC_RESULTS_SCROLL, SB_THUMBTRACK, 2); // dragging shows nothing yet
        EXPECT_EQ(CompareUi.SelectedRecord, 5 * kPageRows - kPageRows - 1);
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, ScaledScrollBarCapsAt30000AndAThumbPastTheResultsShowsTheLastPage) {
    const int lines = 400000;
    CompareChangedLines(lines, {lines}, [](HeadlessDialog &d) {
        ASSERT_EQ(Compare.LastRecord, lines - 1);
        EXPECT_EQ(d.ScrollRange(IDC_RESULTS_SCROLL), std::make_pair(0, 30000));
        double scale = (lines - 1) / 30000.0;
        EXPECT_DOUBLE_EQ(CompareUi.ScrollScale, scale);
        // Within the results: position x PageRows x ScrollScale on top.
        d.Scroll(IDC_RESULTS_SCROLL, SB_THUMBPOSITION, 1000);
        RecordIndex top = static_cast<RecordIndex>(1000.0 * kPageRows * scale);
        EXPECT_EQ(Selection(), std::make_pair(top, 0));
        EXPECT_EQ(Pane(d, 0), PaneRow(Line(static_cast<int>(top) + 1), " <==> ",
                                      Line(static_cast<int>(top) + 1)));
        d.Key(VK_DOWN);
        d.Key(VK_DOWN);
        // Past them: the last page, not an empty pane; the selection keeps its screen row.
        d.Scroll(IDC_RESULTS_SCROLL, SB_THUMBPOSITION, 20000);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{lines - 1 - kPageRows + 2}, 2));
        EXPECT_EQ(Pane(d, kPageRows),
                  PaneRow(Line(lines), " MOD  ", "N" + std::to_string(lines) + " CHANGED"));
        EXPECT_EQ(d.ScrollPos(IDC_RESULTS_SCROLL), 30000);
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, LongLinesAreCutToTheirColumnsAndStopAtTheLineEnd) {
    std::string longOne(120, 'A'), longTwo(120, 'B');
    CompareTexts(longOne + "\r\nN2\r\n", longTwo + "\r\nN2\r\n", [&](HeadlessDialog &d) {
        EXPECT_EQ(Pane(d, 0), PaneRow(longOne, " MOD  ", longTwo));
        EXPECT_EQ(Pane(d, 1), PaneRow("N2", " <==> ", "N2"));
        // The field below shows as much as fits: 700 pixels less two cells.
        EXPECT_EQ(Field(d, IDC_RESULTS_LEFT), " " + std::string(700 / 8 - 2, 'A'));
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, TemplateIsThePartsScreenWithTheScrollBarFirstInTabOrder) {
    const DialogTemplate *d = FindDialogTemplate(IDD_COMPARE_RESULTS);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->width, 362);
    EXPECT_EQ(d->height, 198);
    std::vector<int> focusable;
    for (const ControlTemplate &c : d->controls)
        if (c.kind == ControlKind::ScrollBar || c.kind == ControlKind::Button ||
            c.kind == ControlKind::DefaultButton)
            focusable.push_back(c.id);
    EXPECT_EQ(focusable,
              (std::vector<int>{IDC_RESULTS_SCROLL, IDC_RESULTS_SEARCH_FWD, IDC_RESULTS_SEARCH_REV,
                                IDC_RESULTS_PRINT, IDC_RESULTS_EXIT}));
    EXPECT_EQ(d->Find(IDC_RESULTS_LEFT_LABEL)->text, " Left (current file)");
    EXPECT_EQ(d->Find(IDC_RESULTS_RIGHT_LABEL)->text, "Right (original file)");
    EXPECT_EQ(d->Find(IDC_RESULTS_DIFFS)->text, "Diffs.");
    EXPECT_EQ(d->Find(IDC_RESULTS_PANE)->kind, ControlKind::OwnerDraw);
}

} // namespace
} // namespace vantor

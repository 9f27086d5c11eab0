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
    // The row of a record of kind 'S' whose lines are line n of both files.
    static std::string Same(int n) { return PaneRow(n, Line(n), " <==> ", n, Line(n)); }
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
        // Three columns for the numbers of lines up to 100, the rest shared by the texts.
        EXPECT_EQ(CompareUi.NumberColumns, 3);
        EXPECT_EQ(CompareUi.TextColumns, (kPaneColumns - 6 - 2 * (3 + 1)) / 2);
        const std::vector<std::string> rows = {
            Same(1),
            Same(2),
            PaneRow(3, Line(3), " MOD  ", 3, "N3 G01 X33"),
            Same(4),
            Same(5),
            PaneRow(0, "", " DEL> ", 6, "N55 NEW"),
            PaneRow(6, Line(6), " <==> ", 7, Line(6)),
            PaneRow(7, Line(7), " <==> ", 8, Line(7)),
            PaneRow(8, Line(8), " <INS ", 0, ""),
            PaneRow(9, Line(9), " <==> ", 9, Line(9)),
        };
        for (size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(Pane(d, static_cast<int>(r)), rows[r]) << "row " << r;
        // Each marker's characters in its colour, the texts black.
        // "<" after the blank cell, the number, its blank, the text and the blank.
        const int marker = 1 + 3 + 1 + CompareUi.TextColumns + 1;
        const std::pair<int, Color> colours[] = {
            {0, kSameBlue}, {2, kModGreen}, {5, kDelPurple}, {8, kInsRed}};
        for (auto [row, colour] : colours) {
            EXPECT_EQ(d.AreaCell(IDC_RESULTS_PANE, marker, row).text, colour) << "row " << row;
            EXPECT_EQ(d.AreaCell(IDC_RESULTS_PANE, 1 + 3 + 1, row).text, kBlack);
        }
        // The selected row (record 0) stands out; the others are black on white.
        EXPECT_NE(d.AreaCell(IDC_RESULTS_PANE, 1, 0).background, kWhite);
        EXPECT_EQ(d.AreaCell(IDC_RESULTS_PANE, 1, 1).background, kWhite);
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, FieldsShowTheSelectedLinesWithEveryDifferingCharacterInYellowOnRed) {
    CompareTexts("G01 X1.25 Y2.5\nG00 Z5\nM30\nN40\n", "G01 X1.35 Y2.6 F9\nG00 Z5 F100\nN40\n",
                 [](HeadlessDialog &d) {
                     // The records: M M D S.
                     EXPECT_EQ(Field(d, IDC_RESULTS_LEFT), " G01 X1.25 Y2.5");
                     EXPECT_EQ(Field(d, IDC_RESULTS_RIGHT), " G01 X1.35 Y2.6 F9");
                     // The cells of each field marked yellow on red, the others black on white.
                     auto marked = [&](int id) {
                         std::string cells;
                         for (int column = 1; column <= 18; ++column) {
                             const Cell &c = d.AreaCell(id, column, 0);
                             bool red = c.background == 0x0000FFu;
                             EXPECT_EQ(c.text, red ? 0x00FFFFu : kBlack) << column;
                             cells += red ? c.ch : '.';
                         }
                         return cells;
                     };
                     EXPECT_EQ(marked(IDC_RESULTS_LEFT), ".......2.....5....");
                     EXPECT_EQ(marked(IDC_RESULTS_RIGHT), ".......3.....6 F9.");
                     // File 2's line goes on where file 1's ends: only file 2's rest is marked.
                     d.Key(VK_DOWN);
                     EXPECT_EQ(marked(IDC_RESULTS_LEFT), "..................");
                     EXPECT_EQ(marked(IDC_RESULTS_RIGHT), "...... F100.......");
                     // A line only file 1 has: the right field is blank, nothing is marked.
                     d.Key(VK_DOWN);
                     EXPECT_EQ(Field(d, IDC_RESULTS_LEFT), " M30");
                     EXPECT_EQ(Field(d, IDC_RESULTS_RIGHT), "");
                     EXPECT_EQ(marked(IDC_RESULTS_LEFT), "..................");
                     d.Click(IDC_RESULTS_EXIT);
                 });
}

// Each file's characters in their cells (a wide one in two), its own way: UTF-8 here, Latin-1
// for a file whose bytes are no UTF-8; a differing character is marked whole.
TEST_F(ResultsScreenTest, BothFilesShowTheirCharactersAndTheMarksFallOnWholeCharacters) {
    struct Case {
        const char *name;
        std::string one, two;
        std::string shownOne, shownTwo;
        std::string markedOne, markedTwo; // x: a cell in yellow on red
    } cases[] = {
        {"French", "(\u00D812 \u00C9)\n", "(\u00D812 \u00C8)\n", " (\u00D812 \u00C9)",
         " (\u00D812 \u00C8)", ".....x..", ".....x.."},
        {"Chinese", "(\u7C97\u52A0\u5DE5)\n", "(\u7CBE\u52A0\u5DE5)\n", " (\u7C97\u52A0\u5DE5)",
         " (\u7CBE\u52A0\u5DE5)", ".xx.....", ".xx....."},
        {"Russian and Latin-1", "; \u0424 10\n", "; \xD4 12\n", " ; \u0424 10", " ; \u00D4 12",
         "..x..x..", "..x..x.."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CompareTexts(c.one, c.two, [&](HeadlessDialog &d) {
            EXPECT_EQ(Field(d, IDC_RESULTS_LEFT), c.shownOne);
            EXPECT_EQ(Field(d, IDC_RESULTS_RIGHT), c.shownTwo);
            auto marked = [&](int id) {
                std::string cells;
                for (int column = 1; column <= 8; ++column)
                    cells += d.AreaCell(id, column, 0).background == 0x0000FFu ? 'x' : '.';
                return cells;
            };
            EXPECT_EQ(marked(IDC_RESULTS_LEFT), c.markedOne);
            EXPECT_EQ(marked(IDC_RESULTS_RIGHT), c.markedTwo);
            d.Click(IDC_RESULTS_EXIT);
        });
    }
}

TEST_F(ResultsScreenTest, EveryDifferingCharacterOfAChangedPairIsMarkedOnItsRow) {
    CompareTexts("N1 X1.25 Y2.5\nN2 G01\n", "N1 X1.35 Y2.6 F9\nN2 G01\n", [](HeadlessDialog &d) {
        d.Key(VK_DOWN); // the selection off the changed row: its colours are the pane's own
        std::string cells;
        for (int column = 0; column <= kPaneColumns; ++column) {
            const Cell &c = d.AreaCell(IDC_RESULTS_PANE, column, 0);
            cells += c.background == 0x0000FFu && c.text == 0x00FFFFu ? c.ch : '.';
        }
        const int text1 = 1 + CompareUi.NumberColumns + 1;
        const int text2 = text1 + CompareUi.TextColumns + 6 + CompareUi.NumberColumns + 1;
        std::string expected(static_cast<std::size_t>(kPaneColumns) + 1, '.');
        expected.replace(text1 + 6, 1, "2");
        expected.replace(text1 + 12, 1, "5");
        expected.replace(text2 + 6, 1, "3");
        expected.replace(text2 + 12, 4, "6 F9");
        EXPECT_EQ(cells, expected);
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST(DifferingCharactersTest, MarksWhatLiesOutsideALongestCommonSubsequence) {
    struct Case {
        const char *a, *b;
        const char *marksA, *marksB; // 'x' for a differing character
    };
    const Case cases[] = {
        {"X1.25", "X1.35", "...x.", "...x."},
        {"G01 X1 Y2", "G01 X1 Y2 F5", ".........", ".........xxx"},
        {"G01 X1", "G0 X1", "..x...", "....."},
        {"ABC", "XYZ", "xxx", "xxx"},
        {"", "N10", "", "xxx"},
        {"SAME", "SAME", "....", "...."},
    };
    std::vector<char> differsA, differsB;
    auto marks = [](const std::vector<char> &differs) {
        std::string text;
        for (char d : differs)
            text += d ? 'x' : '.';
        return text;
    };
    for (const Case &c : cases) {
        DifferingCharacters(c.a, c.b, differsA, differsB);
        EXPECT_EQ(marks(differsA), c.marksA) << c.a << " / " << c.b;
        EXPECT_EQ(marks(differsB), c.marksB) << c.a << " / " << c.b;
    }
    // Very long changed stretches are marked whole rather than searched through.
    std::string a(3000, 'A'), b(3000, 'B');
    a[1500] = b[1500] = 'C';
    DifferingCharacters(a, b, differsA, differsB);
    EXPECT_EQ(std::count(differsA.begin(), differsA.end(), 1), 3000);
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
            EXPECT_EQ(d.GetText(IDC_RESULTS_MESSAGE), "");
            EXPECT_EQ(d.Focus(), IDC_RESULTS_SCROLL);
        }
        EXPECT_EQ(Pane(d, 0), Same(1));
        d.Click(IDC_RESULTS_SEARCH_REV);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{2}, 2));
        // Nothing further: a beep and the message, the selection stays.
        int beeps = ed.ui.Beeps();
        d.Click(IDC_RESULTS_SEARCH_REV);
        EXPECT_EQ(ed.ui.Beeps(), beeps + 1);
        // In the screen itself, not on the main window's status line behind it.
        EXPECT_EQ(d.GetText(IDC_RESULTS_MESSAGE), "NO FURTHER DIFFERENCES");
        EXPECT_NE(Status(), "NO FURTHER DIFFERENCES");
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
        EXPECT_EQ(Pane(d, 0), Same(147));
        EXPECT_EQ(Pane(d, 3), PaneRow(150, Line(150), " MOD  ", 150, "N150 CHANGED"));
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
        EXPECT_EQ(Pane(d, 0), Same(4));
        // Up off the top row: the selection on the top row.
        for (int n = 0; n < kPageRows + 1; ++n)
            d.Key(VK_UP);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{2}, 0));
        EXPECT_EQ(Pane(d, 0), Same(3));
        // A page past the last record: the rows after it are blank paper.
        d.Key(VK_END);
        d.Key(VK_NEXT);
        EXPECT_EQ(Pane(d, kPageRows - 1), Same(100));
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
        // Thumb at page 3: record 3 * PageRows on top, the selection on its screen row.
        d.Scroll(IDC_RESULTS_SCROLL, SB_THUMBPOSITION, 3);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{3 * kPageRows}, 0));
        EXPECT_EQ(Pane(d, 0), Same(3 * kPageRows + 1));
        EXPECT_EQ(d.ScrollPos(IDC_RESULTS_SCROLL), 3);
        d.Scroll(IDC_RESULTS_SCROLL, SB_PAGEUP);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{3 * kPageRows - kPageRows - 1}, 0));
        d.Scroll(IDC_RESULTS_SCROLL, SB_THUMBTRACK, 2); // dragging shows nothing yet
        EXPECT_EQ(CompareUi.SelectedRecord, 3 * kPageRows - kPageRows - 1);
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, ScaledScrollBarCapsAt30000AndAThumbPastTheResultsShowsTheLastPage) {
    const int lines = 800000;
    CompareChangedLines(lines, {lines}, [](HeadlessDialog &d) {
        ASSERT_EQ(Compare.LastRecord, lines - 1);
        EXPECT_EQ(d.ScrollRange(IDC_RESULTS_SCROLL), std::make_pair(0, 30000));
        double scale = (lines - 1) / 30000.0;
        EXPECT_DOUBLE_EQ(CompareUi.ScrollScale, scale);
        // Within the results: position x PageRows x ScrollScale on top.
        d.Scroll(IDC_RESULTS_SCROLL, SB_THUMBPOSITION, 1000);
        RecordIndex top = static_cast<RecordIndex>(1000.0 * kPageRows * scale);
        EXPECT_EQ(Selection(), std::make_pair(top, 0));
        EXPECT_EQ(Pane(d, 0), Same(static_cast<int>(top) + 1));
        d.Key(VK_DOWN);
        d.Key(VK_DOWN);
        // Past them: the last page, not an empty pane; the selection keeps its screen row.
        d.Scroll(IDC_RESULTS_SCROLL, SB_THUMBPOSITION, 20000);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{lines - 1 - kPageRows + 2}, 2));
        EXPECT_EQ(Pane(d, kPageRows), PaneRow(lines, Line(lines), " MOD  ", lines,
                                              "N" + std::to_string(lines) + " CHANGED"));
        EXPECT_EQ(d.ScrollPos(IDC_RESULTS_SCROLL), 30000);
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, LongLinesScrollSidewaysWithLeftAndRightAndStopAtTheLineEnd) {
    std::string longOne, longTwo;
    for (int n = 0; n < 20; ++n) {
        longOne += "A" + std::to_string(n % 10) + "xyz";
        longTwo += "B" + std::to_string(n % 10) + "xyz";
    }
    CompareTexts(longOne + "\r\nN2\r\n", longTwo + "\r\nN2\r\n", [&](HeadlessDialog &d) {
        ASSERT_LT(CompareUi.TextColumns, 100);
        EXPECT_EQ(Pane(d, 0), PaneRow(1, longOne, " MOD  ", 1, longTwo));
        EXPECT_EQ(Pane(d, 1), PaneRow(2, "N2", " <==> ", 2, "N2"));
        // The field below shows as much as fits: 784 pixels less two cells.
        EXPECT_EQ(Field(d, IDC_RESULTS_LEFT), " " + longOne.substr(0, 784 / 8 - 2));
        // Right moves both texts and the fields sideways, eight columns a time, until the
        // end of the longest line is in view; Left moves back.
        int steps = 0;
        for (; steps < 50; ++steps) {
            int before = CompareUi.FirstColumn;
            d.Key(VK_RIGHT);
            if (CompareUi.FirstColumn == before)
                break;
        }
        EXPECT_EQ(CompareUi.FirstColumn, 8 * steps);
        EXPECT_GE(CompareUi.FirstColumn + CompareUi.TextColumns, 100);
        EXPECT_LT(CompareUi.FirstColumn - 8 + CompareUi.TextColumns, 100);
        const std::size_t from = static_cast<std::size_t>(CompareUi.FirstColumn);
        EXPECT_EQ(Pane(d, 0), PaneRow(1, longOne.substr(from), " MOD  ", 1, longTwo.substr(from)));
        EXPECT_EQ(Field(d, IDC_RESULTS_RIGHT), " " + longTwo.substr(from));
        EXPECT_EQ(Pane(d, 1), PaneRow(2, "", " <==> ", 2, ""));
        d.Key(VK_LEFT);
        EXPECT_EQ(CompareUi.FirstColumn, 8 * (steps - 1));
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, TheScreenFillsTheWindowAndFollowsItsSize) {
    EXPECT_TRUE(FindDialogTemplate(IDD_COMPARE_RESULTS)->Resizable);
    CompareChangedLines(200, {150}, [](HeadlessDialog &d) {
        // Over the headless main window of 800 x 600 pixels.
        EXPECT_EQ(CompareUi.PageRows, kPageRows);
        EXPECT_EQ(CompareUi.PaneColumns, kPaneColumns);
        d.Resize(1600, 1000);
        const Rect pane = d.ControlBounds(IDC_RESULTS_PANE);
        EXPECT_EQ(CompareUi.PaneColumns, (pane.right - pane.left) / 8 - 1);
        EXPECT_EQ(CompareUi.PageRows, (pane.bottom - pane.top) / 16 - 1);
        EXPECT_GT(CompareUi.PageRows, kPageRows + 20);
        EXPECT_EQ(CompareUi.TextColumns, (CompareUi.PaneColumns - 6 - 2 * (3 + 1)) / 2);
        // The scroll bar and the bar of differences at the pane's right, the buttons below.
        EXPECT_EQ(d.ControlBounds(IDC_RESULTS_MAP).left, pane.right);
        EXPECT_EQ(d.ControlBounds(IDC_RESULTS_SCROLL).left, d.ControlBounds(IDC_RESULTS_MAP).right);
        EXPECT_LE(d.ControlBounds(IDC_RESULTS_SCROLL).right, 1600);
        EXPECT_GT(d.ControlBounds(IDC_RESULTS_EXIT).top, pane.bottom);
        EXPECT_LE(d.ControlBounds(IDC_RESULTS_EXIT).bottom, 1000);
        EXPECT_EQ(d.ControlBounds(IDC_RESULTS_EXIT).right, 1600 - 8);
        EXPECT_EQ(Pane(d, CompareUi.PageRows), Same(CompareUi.PageRows + 1));
        // Smaller again: the selection stays on the page.
        d.Key(VK_END);
        d.Resize(800, 600);
        EXPECT_EQ(CompareUi.PageRows, kPageRows);
        EXPECT_EQ(CompareUi.SelectedRecord, 199);
        EXPECT_LE(CompareUi.SelectedScreenRow, kPageRows);
        EXPECT_EQ(Pane(d, CompareUi.SelectedScreenRow), Same(200));
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, TheCountersStayInView) {
    CompareSmallChange([](HeadlessDialog &d) {
        EXPECT_EQ(
            d.GetText(IDC_RESULTS_COUNTERS),
            "Matches: 98    Mods: 1    Inserts: 1    Deletes: 1    Lines compared: 100 / 100");
        d.Click(IDC_RESULTS_EXIT);
    });
}

TEST_F(ResultsScreenTest, F8AndShiftF8GoToTheNextAndThePreviousDifference) {
    CompareChangedLines(100, {10, 60}, [this](HeadlessDialog &d) {
        d.Key(VkFunction(8));
        EXPECT_EQ(CompareUi.SelectedRecord, 9);
        d.Key(VkFunction(8));
        EXPECT_EQ(CompareUi.SelectedRecord, 59);
        int beeps = ed.ui.Beeps();
        d.Key(VkFunction(8));
        EXPECT_EQ(ed.ui.Beeps(), beeps + 1);
        EXPECT_EQ(d.GetText(IDC_RESULTS_MESSAGE), "NO FURTHER DIFFERENCES");
        ed.ui.SetKeyDown(VK_SHIFT, true);
        d.Key(VkFunction(8));
        ed.ui.SetKeyDown(VK_SHIFT, false);
        EXPECT_EQ(CompareUi.SelectedRecord, 9);
        EXPECT_EQ(d.GetText(IDC_RESULTS_MESSAGE), "");
        // Enter is SEARCH FWD and Alt with the buttons' letters as before.
        d.PressEnter();
        EXPECT_EQ(CompareUi.SelectedRecord, 59);
        EXPECT_TRUE(d.PressAlt('R'));
        EXPECT_EQ(CompareUi.SelectedRecord, 9);
        d.PressEscape();
        EXPECT_TRUE(d.Ended());
    });
}

TEST_F(ResultsScreenTest, TheBarBesideTheScrollBarShowsWhereTheDifferencesLieAndGoesThere) {
    CompareChangedLines(200, {20, 150}, [](HeadlessDialog &d) {
        const Rect map = d.ControlRect(IDC_RESULTS_MAP);
        const int height = map.bottom;
        // The cell rows of the bar in the markers' colour: where records 19 and 149 lie.
        std::vector<int> marked;
        for (int row = 0; row * 16 < height; ++row)
            if (d.AreaCell(IDC_RESULTS_MAP, 0, row).background == kModGreen)
                marked.push_back(row);
        ASSERT_EQ(marked.size(), 2u);
        EXPECT_NEAR(marked[0], 19 * height / 200 / 16, 1);
        EXPECT_NEAR(marked[1], 149 * height / 200 / 16, 1);
        // The page shown is grey; the rest is white.
        EXPECT_NE(d.AreaCell(IDC_RESULTS_MAP, 0, 0).background, kWhite);
        EXPECT_EQ(d.AreaCell(IDC_RESULTS_MAP, 0, marked[1] + 2).background, kWhite);
        // A click near a difference selects it, on the fourth row of the pane.
        d.ClickArea(IDC_RESULTS_MAP, 2, 147 * height / 200);
        EXPECT_EQ(Selection(), std::make_pair(RecordIndex{149}, 3));
        EXPECT_EQ(Pane(d, 3), PaneRow(150, Line(150), " MOD  ", 150, "N150 CHANGED"));
        d.ClickArea(IDC_RESULTS_MAP, 2, 0);
        EXPECT_EQ(CompareUi.SelectedRecord, 19);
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

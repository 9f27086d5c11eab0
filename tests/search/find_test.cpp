// Find through the real dialogs: matching, the order in which matches are shown, wrapping in
// both directions, the step dialog's choices, the closing messages and the highlight.
#include "colors/color_table.h"
#include "platform/status_line.h"
#include "tests/search/search_flows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vantor {
namespace {

using FindTest = EditorTest;

TEST(Matching, LettersAToZAreFoldedAndNothingElse) {
    struct Case {
        const char *row;
        int column;
        const char *text;
        bool matches;
    };
    const Case cases[] = {
        {"G01 X1 Y2", 4, "x1", true},
        {"g01 x1 y2", 4, "X1", true},
        {"G01 X1 Y2", 4, "X1 Y2", true},
        {"G01 X1 Y2", 4, "X1 Y2 ", false}, // runs past the row's end
        {"G01 X1 Y2", 5, "x1", false},
        {"@", 0, "`", false}, // 0x40 and 0x60 differ only in the case bit
        {"[", 0, "{", false},
        {"\xC9", 0, "\xE9", false},    // letters beyond A to Z are not folded
        {"N10 (.*)", 4, "(.*)", true}, // no character has a special meaning
        {"N10 X1", 4, ".1", false},
        {"N10", 0, "", false}, // an empty text never matches
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchesAt(c.row, static_cast<int>(std::strlen(c.row)), c.column, c.text,
                            static_cast<int>(std::strlen(c.text))),
                  c.matches)
            << c.row << " at " << c.column << " for " << c.text;
}

TEST_F(FindTest, LowerCaseTextFindsUpperCaseRowsAndEndsWithSearchComplete) {
    OpenShown(ed, "N10 G01\nN20 X1 Y1\nN30 x1\n");
    std::vector<Shown> seen = FindAll(ed, "x1", 2);
    EXPECT_EQ(seen, (std::vector<Shown>{{1, 4, "X1"}, {2, 4, "x1"}}));
    ASSERT_EQ(ed.ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ed.ui.MessageBoxes()[0].caption, "Search");
    EXPECT_EQ(ed.ui.MessageBoxes()[0].flags, static_cast<unsigned>(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam) << "no wait cursor after the search";
    EXPECT_EQ(Store.Modified, 0);
    EXPECT_EQ(ed.StoreRowType(1), 'O') << "Find never writes a row";
}

TEST_F(FindTest, StartRowShowsItsLeftmostMatchEvenLeftOfTheCaret) {
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += "N" + std::to_string(i) + " G1 X1 G1 Y1\n";
    OpenShown(ed, text);
    CaretTo(ed, 5, 9); // on the second G1 of row 5
    std::vector<Shown> seen;
    ExpectFindDialog(ed, "g1");
    ExpectSteps(ed, IDD_FIND_STEP, {IDC_FIND_NEXT, IDC_FIND_NEXT, IDC_FIND_DONE}, &seen);
    ed.Command(IDM_FIND);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].row, 5);
    EXPECT_EQ(seen[0].column, 3);
    EXPECT_EQ(seen[1].row, 5);
    EXPECT_EQ(seen[1].column, 9);
    EXPECT_EQ(seen[2].row, 6) << "then on down from the start row";
    EXPECT_EQ(seen[2].column, 3);
}

// Find opened again while the caret sits on the hit it showed, answered "Done" each time.
TEST_F(FindTest, FindAgainOnAHitGoesOnToTheNextOne) {
    struct Case {
        bool up;
        std::vector<Shown> shown; // one Find after another
    };
    const Case cases[] = {
        {false, {{0, 4, "X1"}, {0, 7, "X1"}, {1, 4, "X1"}, {0, 4, "X1"}}},
        // upward the rows go up, and a row's hits are still shown left to right
        {true, {{0, 4, "X1"}, {1, 4, "X1"}, {0, 4, "X1"}, {1, 4, "X1"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.up ? "up" : "down");
        EditorSession ed;
        OpenShown(ed, "N10 X1 X1\nN20 X1\n");
        std::vector<Shown> seen;
        for (size_t i = 0; i < c.shown.size(); ++i) {
            ExpectFindDialog(ed, "x1", c.up);
            ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_DONE, &seen);
            ed.Command(IDM_FIND);
        }
        EXPECT_EQ(seen, c.shown);
        ed.ExpectNoSurprises();
    }
}

TEST_F(FindTest, FindAgainOnTheOnlyHitShowsItAgainAfterTheWrap) {
    OpenShown(ed, "N10\nN20 M30\nN30\n");
    std::vector<Shown> seen;
    ExpectFindDialog(ed, "M30");
    ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_DONE, &seen);
    ed.Command(IDM_FIND);
    ExpectFindDialog(ed, "M30");
    ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_NEXT, &seen);
    ed.ui.ExpectMessageBox(IDOK, "Search Complete");
    ed.Command(IDM_FIND);
    EXPECT_EQ(seen, (std::vector<Shown>{{1, 4, "M30"}, {1, 4, "M30"}}));
}

TEST_F(FindTest, StatusLineShowsTheRowAndColumnOfEachHit) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += (i == 116 ? "N116 G01 X10 M30\n" : "N" + std::to_string(i) + " G01\n");
    OpenShown(ed, text);
    std::vector<std::pair<std::string, std::string>> status;
    ExpectFindDialog(ed, "x10");
    ed.ui.ExpectDialog(IDD_FIND_STEP, [&](HeadlessDialog &d) {
        status.emplace_back(ed.ui.StatusField(STATUS_ROW), ed.ui.StatusField(STATUS_COLUMN));
        d.Click(IDC_FIND_DONE);
    });
    ed.Command(IDM_FIND);
    ExpectFindDialog(ed, "m30");
    ed.ui.ExpectDialog(IDD_FIND_STEP, [&](HeadlessDialog &d) {
        status.emplace_back(ed.ui.StatusField(STATUS_ROW), ed.ui.StatusField(STATUS_COLUMN));
        d.Click(IDC_FIND_DONE);
    });
    ed.Command(IDM_FIND);
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(status, (std::vector<P>{{"117", "10"}, {"117", "14"}}));
    EXPECT_EQ(ed.ui.StatusField(STATUS_COLUMN), "14") << "and after Done";
}

TEST_F(FindTest, DownwardWrapsAfterTheFinalRowAndSearchesEveryRowOnce) {
    OpenShown(ed, "X1 A\nB\nX1 C\nX1 D\n");
    CaretTo(ed, 2, 0);
    std::vector<Shown> seen = FindAll(ed, "x1", 3);
    std::vector<RowIndex> rows;
    for (const Shown &s : seen)
        rows.push_back(s.row);
    EXPECT_EQ(rows, (std::vector<RowIndex>{2, 3, 0}));
}

TEST_F(FindTest, UpwardFromRowZeroGoesOnWithTheFinalRowThenTheLastLine) {
    OpenShown(ed, "X1 A\nX1 B X1\nC\nX1 D\nX1 E\n");
    std::vector<Shown> seen = FindAll(ed, "X1", 5, true);
    // Rows upward with the wrap; within a row, left to right all the same.
    EXPECT_EQ(seen, (std::vector<Shown>{
                        {0, 0, "X1"}, {4, 0, "X1"}, {3, 0, "X1"}, {1, 0, "X1"}, {1, 5, "X1"}}));
}

TEST_F(FindTest, ThreeMatchesInARowShowLeftToRightAndDoneAtTheSecondEndsQuietly) {
    OpenShown(ed, "N10 X1 X1 X1\nN20 X1\n");
    std::vector<Shown> seen;
    ExpectFindDialog(ed, "X1");
    ExpectSteps(ed, IDD_FIND_STEP, {IDC_FIND_NEXT, IDC_FIND_DONE}, &seen);
    ed.Command(IDM_FIND);
    EXPECT_EQ(seen, (std::vector<Shown>{{0, 4, "X1"}, {0, 7, "X1"}}));
    EXPECT_TRUE(ed.ui.MessageBoxes().empty()) << "Done ends the search without a message";
    EXPECT_EQ(Now(ed).highlighted, "") << "the row is repainted without the highlight";
    EXPECT_EQ(ed.ScreenRow(0), "N10 X1 X1 X1");
    EXPECT_EQ(View.CurrentRow, 0);
    EXPECT_EQ(View.CaretColumn, 7) << "the caret stays on the last match shown";
    EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam);
    EXPECT_TRUE(ed.ui.CaretVisible());
}

TEST_F(FindTest, NotFoundNamesTheTextAlsoWhenItIsEmpty) {
    OpenShown(ed, "N10 G01\nN20 X1\n");
    for (const std::string text : {"Q9", ""}) {
        ExpectFindDialog(ed, text);
        ed.ui.ExpectMessageBox(IDOK);
        ed.Command(IDM_FIND);
        ASSERT_FALSE(ed.ui.MessageBoxes().empty());
        EXPECT_EQ(ed.ui.MessageBoxes().back().text, text + " not found.");
        EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Search");
        EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam);
    }
}

TEST(FindProgress, StatusLineEndsOnTheLastRowSearched) {
    struct Case {
        int startRow;
        bool up;
        const char *lastShown; // 1-based
    };
    // 3000 rows and the empty final row 3000.
    const Case cases[] = {{2, false, "2"}, {0, true, "2"}, {0, false, "3001"}, {5, true, "7"}};
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "N" + std::to_string(i) + " G01 X1.5\n";
    for (const Case &c : cases) {
        EditorSession ed;
        OpenShown(ed, text);
        CaretTo(ed, c.startRow, 0);
        ExpectFindDialog(ed, "Z9", c.up);
        ed.ui.ExpectMessageBox(IDOK, "Z9 not found.");
        ed.Command(IDM_FIND);
        EXPECT_EQ(ed.ui.StatusField(STATUS_ROW), c.lastShown)
            << "from row " << c.startRow << (c.up ? " up" : " down");
        ed.ExpectNoSurprises();
    }
}

TEST_F(FindTest, WaitCursorIsOffWhileTheStepDialogAsks) {
    OpenShown(ed, "X1\nX1\n");
    std::vector<Shown> seen = FindAll(ed, "X1", 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].waitCursor);
    EXPECT_FALSE(seen[1].waitCursor);
    EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam);
}

TEST_F(FindTest, EscapeInTheStepDialogEndsTheSearchLikeDone) {
    OpenShown(ed, "X1\nX1\n");
    ExpectFindDialog(ed, "X1");
    ed.ui.ExpectDialog(IDD_FIND_STEP, [](HeadlessDialog &d) { d.PressEscape(); });
    ed.Command(IDM_FIND);
    EXPECT_TRUE(ed.ui.MessageBoxes().empty());
    EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam);
}

TEST_F(FindTest, EnterPressesTheDefaultButtons) {
    OpenShown(ed, "X1\nX1\n");
    ed.ui.ExpectDialog(IDD_FIND, [](HeadlessDialog &d) {
        d.Type(IDC_FIND_TEXT, "x1");
        d.PressEnter();
    });
    std::vector<Shown> seen;
    for (int i = 0; i < 2; ++i)
        ed.ui.ExpectDialog(IDD_FIND_STEP, [&](HeadlessDialog &d) {
            seen.push_back(Now(ed));
            d.PressEnter();
        });
    ed.ui.ExpectMessageBox(IDOK, "Search Complete");
    ed.Command(IDM_FIND);
    EXPECT_EQ(seen.size(), 2u) << "Enter is \"Find\", then \"Find Next\"";
}

TEST_F(FindTest, CancelSearchesNothingAndKeepsTheLastText) {
    OpenShown(ed, "X1\n");
    FindAll(ed, "X1", 1);
    ExpectFindDialog(ed, "Y2", false, IDCANCEL);
    ed.Command(IDM_FIND);
    std::string shown;
    ed.ui.ExpectDialog(IDD_FIND, [&](HeadlessDialog &d) {
        shown = d.GetText(IDC_FIND_TEXT);
        d.PressEscape();
    });
    ed.Command(IDM_FIND);
    EXPECT_EQ(shown, "X1");
    EXPECT_EQ(ed.ui.MessageBoxes().size(), 1u) << "only the first search's closing message";
}

TEST_F(FindTest, NcModeHighlightsTheMatchInTheLayout) {
    OpenShown(ed, "N10G1X5Y2\nN20(AB CD)X1\n");
    ed.Command(IDM_NC_MODE);
    ASSERT_EQ(ed.ScreenRow(0), "N10  G1   X5   Y2");
    ASSERT_EQ(ed.ScreenRow(1), "N20(AB CD)     X1");
    std::vector<Shown> seen;
    ExpectFindDialog(ed, "g1x");
    ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_DONE, &seen);
    ed.Command(IDM_FIND);
    ExpectFindDialog(ed, "b c");
    ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_DONE, &seen);
    ed.Command(IDM_FIND);
    // From the match's first character to its last as laid out, nothing beside them.
    EXPECT_EQ(seen, (std::vector<Shown>{{0, 5, "G1   X"}, {1, 5, "B C"}}));
    EXPECT_EQ(ed.StoreRow(0), "N10G1X5Y2") << "the stored row keeps its text";
}

TEST_F(FindTest, NcModeHighlightsAUtf8MatchOnTheCellsOfItsCharacters) {
    // (粗加工) takes 8 cells and 11 bytes: Z lands on column 15 by cells.
    OpenShown(ed, "N30(\xE7\xB2\x97\xE5\x8A\xA0\xE5\xB7\xA5)Z3\n");
    ed.Command(IDM_NC_MODE);
    std::vector<Shown> seen;
    ExpectFindDialog(ed, "\xE5\x8A\xA0\xE5\xB7\xA5)z");
    ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_DONE, &seen);
    ed.Command(IDM_FIND);
    // 加工 inverse in their four cells (a cell's byte of a wide character reads '?').
    EXPECT_EQ(seen, (std::vector<Shown>{{0, 6, std::string(4, '?') + ")    Z"}}));
    EXPECT_EQ(ed.ui.CellAt(6, 0).code, U'\u52A0');
    EXPECT_EQ(ed.ui.CellAt(8, 0).code, U'\u5DE5');
}

TEST_F(FindTest, MatchInARowBelowTheViewIsScrolledIntoView) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += (i == 150 ? "N150 M30\n" : "N" + std::to_string(i) + " G01\n");
    OpenShown(ed, text);
    std::vector<Shown> seen;
    ExpectFindDialog(ed, "m30");
    ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_DONE, &seen);
    ed.Command(IDM_FIND);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (Shown{150, 5, "M30"}));
    EXPECT_EQ(ed.ui.CaretRow(), 3) << "brought in on the fourth screen row";
    EXPECT_EQ(ed.ScreenRow(3), "N150 M30");
    EXPECT_EQ(View.CurrentRow - View.CaretScreenRow, 147);
}

TEST_F(FindTest, CtrlFOpensFindAndTheMenuShowsIt) {
    OpenShown(ed, "X1\n");
    ed.ui.ExpectDialog(IDD_FIND, [](HeadlessDialog &d) { d.PressEscape(); });
    ed.Key('F', false, true);
    EXPECT_EQ(ed.ui.DialogsRun(), (std::vector<int>{IDD_FIND}));
    EXPECT_EQ(ed.StoreRow(0), "X1") << "the key typed nothing";
}

TEST_F(FindTest, ViewOnlyFilesCanBeSearched) {
    std::string path = ed.WriteFile("part.nc", "N10 X1\n");
    ed.Start({"V", path});
    ed.ui.Resize(800, 600);
    ed.ui.Send(WM_SETFOCUS);
    std::vector<Shown> seen = FindAll(ed, "X1", 1);
    EXPECT_EQ(seen.size(), 1u);
}

} // namespace
} // namespace vantor

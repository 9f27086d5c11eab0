// Find and Replace through the real dialogs: what a replacement makes of a row, the step
// dialog's four choices, rows too long for a replacement, and what the store and the file keep.
#include "colors/color_table.h"
#include "colors/colors_internal.h"
#include "tests/search/search_flows.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

using ReplaceTest = EditorTest;

struct RowCase {
    const char *row;
    const char *text;
    const char *replacement;
    const char *result;
};

// Replace All from the first dialog, one row each.
TEST(ReplaceAllRows, EachCandidateOnceAndNeverTheTextBroughtIn) {
    const RowCase cases[] = {
        {"G1 X1 G1 Y1", "G1", "G01", "G01 X1 G01 Y1"}, // found although the row grew
        {"ABABA", "ABA", "X", "XBA"},                  // column 2 lies inside the text replaced
        {"AAA", "AA", "A", "AA"},
        {"AAA", "AA", "AAA", "AAAA"},
        {"A", "A", "AA", "AA"}, // no endless loop
        {"X1 x1 X10", "x1", "Y2", "Y2 Y2 Y20"},
        {"G1X1G1", "G1", "", "X1"},
        {"N10 (.*) X1", "(.*)", "[]", "N10 [] X1"}, // plain text, no pattern
        {"N10 G01", "n10 g01", "N20 G02", "N20 G02"},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(std::string(c.row) + " / " + c.text + " / " + c.replacement);
        EditorSession ed;
        OpenShown(ed, std::string("N0\n") + c.row + "\nN2\n");
        ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
        ReplaceAll(ed, c.text, c.replacement);
        EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"N0", c.result, "N2"}));
        EXPECT_EQ(ed.StoreRowType(1), 'C');
        EXPECT_EQ(ed.StoreRowType(0), 'O') << "rows without a match are not written";
        EXPECT_EQ(Store.Modified, 1);
        ed.ExpectNoSurprises();
    }
}

TEST_F(ReplaceTest, ReplaceAllFromTheFirstDialogShowsNothingAndEndsAtTheTop) {
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "N" + std::to_string(i) + " G1 X" + std::to_string(i) + "\n";
    OpenShown(ed, text);
    CaretTo(ed, 60, 2);
    const int caretScreenRow = View.CaretScreenRow;
    ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
    ReplaceAll(ed, "G1", "G01");
    EXPECT_TRUE(ed.ui.DialogsRun() == std::vector<int>{IDD_FIND_REPLACE}) << "no step dialog";
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(ed.StoreRow(i), "N" + std::to_string(i) + " G01 X" + std::to_string(i));
    EXPECT_EQ(ed.ScreenRow(0), "N0 G01 X0") << "row 0 at the top";
    EXPECT_EQ(View.CaretScreenRow, caretScreenRow) << "the caret keeps its place on the screen";
    EXPECT_EQ(View.CurrentRow, caretScreenRow);
    EXPECT_EQ(ed.ui.CaretRow(), caretScreenRow);
    EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam);
    EXPECT_TRUE(ed.ui.CaretVisible());
    EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Find and Replace");
}

TEST_F(ReplaceTest, ReplaceAllFromTheStepDialogTakesTheMatchShownAndEveryLaterOne) {
    OpenShown(ed, "G1 A\nG1 B\nG1 C\nG1 D\n");
    CaretTo(ed, 1, 0);
    std::vector<Shown> seen;
    ExpectReplaceDialog(ed, "g1", "G01", IDC_FIND_NEXT);
    ExpectSteps(ed, IDD_REPLACE_STEP, {IDC_FIND_NEXT, IDC_REPLACE_ALL}, &seen);
    ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
    ed.Command(IDM_REPLACE);
    EXPECT_EQ(seen, (std::vector<Shown>{{1, 0, "G1"}, {2, 0, "G1"}}));
    // From the start row downward, wrapping to row 0.
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"G01 A", "G1 B", "G01 C", "G01 D"}));
    EXPECT_EQ(ed.StoreRowType(1), 'O') << "the row skipped with Find Next is not written";
    EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam);
}

TEST_F(ReplaceTest, StepByStepReplacesOnlyWhatTheUserChose) {
    OpenShown(ed, "G1 G1 G1\nG1\n");
    std::vector<Shown> seen;
    ExpectReplaceDialog(ed, "G1", "G01", IDC_FIND_NEXT);
    ExpectSteps(ed, IDD_REPLACE_STEP,
                {IDC_REPLACE_ONE, IDC_FIND_NEXT, IDC_REPLACE_ONE, IDC_FIND_NEXT}, &seen);
    ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
    ed.Command(IDM_REPLACE);
    // Each later match is shown where it stands after the replacements before it.
    EXPECT_EQ(seen, (std::vector<Shown>{{0, 0, "G1"}, {0, 4, "G1"}, {0, 7, "G1"}, {1, 0, "G1"}}));
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"G01 G1 G01", "G1"}));
    EXPECT_EQ(ed.StoreRowType(1), 'O');
    EXPECT_EQ(ed.ScreenRow(0), "G01 G1 G01") << "the row is repainted with its new text";
    EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam) << "no wait cursor left after the steps";
    for (const Shown &s : seen)
        EXPECT_FALSE(s.waitCursor) << "no wait cursor while the user is asked";
}

TEST_F(ReplaceTest, ReplaceThenDoneKeepsTheReplacementAndExitAsksToSave) {
    OpenShown(ed, "G1 G1 G1\nG1\n");
    ExpectReplaceDialog(ed, "G1", "G01", IDC_FIND_NEXT);
    ExpectSteps(ed, IDD_REPLACE_STEP, {IDC_REPLACE_ONE, IDC_FIND_DONE}, nullptr);
    ed.Command(IDM_REPLACE);
    EXPECT_TRUE(ed.ui.MessageBoxes().empty()) << "Done ends without a message";
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"G01 G1 G1", "G1"}));
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_EQ(ed.ScreenRow(0), "G01 G1 G1");
    ed.ui.ExpectMessageBox(IDCANCEL, "Save current changes?");
    ed.Command(IDM_EXIT);
    EXPECT_TRUE(ed.ui.WindowExists()) << "cancelled at the save question";
}

TEST_F(ReplaceTest, FindNextEverywhereWritesNoRow) {
    OpenShown(ed, "G1 X1 G1\nN20\n");
    ExpectReplaceDialog(ed, "G1", "G01", IDC_FIND_NEXT);
    ExpectSteps(ed, IDD_REPLACE_STEP, {IDC_FIND_NEXT, IDC_FIND_NEXT}, nullptr);
    ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
    ed.Command(IDM_REPLACE);
    EXPECT_EQ(ed.StoreRow(0), "G1 X1 G1");
    EXPECT_EQ(ed.StoreRowType(0), 'O') << "the row keeps its unchanged entry";
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(ReplaceTest, EscapeInTheStepDialogReplacesNothingMore) {
    OpenShown(ed, "G1 G1\n");
    ExpectReplaceDialog(ed, "G1", "G01", IDC_FIND_NEXT);
    ExpectStep(ed, IDD_REPLACE_STEP, IDC_REPLACE_ONE, nullptr);
    ed.ui.ExpectDialog(IDD_REPLACE_STEP, [](HeadlessDialog &d) { d.PressEscape(); });
    ed.Command(IDM_REPLACE);
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"G01 G1"}));
    EXPECT_TRUE(ed.ui.MessageBoxes().empty());
}

TEST_F(ReplaceTest, NotFoundAndCancel) {
    OpenShown(ed, "N10 X1\n");
    ExpectReplaceDialog(ed, "", "Y", IDC_REPLACE_ALL);
    ed.ui.ExpectMessageBox(IDOK);
    ed.Command(IDM_REPLACE);
    ExpectReplaceDialog(ed, "Q7", "Y", IDC_FIND_NEXT);
    ed.ui.ExpectMessageBox(IDOK);
    ed.Command(IDM_REPLACE);
    ASSERT_EQ(ed.ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ed.ui.MessageBoxes()[0].text, " not found.");
    EXPECT_EQ(ed.ui.MessageBoxes()[0].caption, "Search");
    EXPECT_EQ(ed.ui.MessageBoxes()[1].text, "Q7 not found.");
    ExpectReplaceDialog(ed, "X1", "Y", IDCANCEL);
    ed.Command(IDM_REPLACE);
    ed.ui.ExpectDialog(IDD_FIND_REPLACE, [](HeadlessDialog &d) { d.PressEscape(); });
    ed.Command(IDM_REPLACE);
    EXPECT_EQ(ed.ui.MessageBoxes().size(), 2u) << "cancelled: nothing searched";
    EXPECT_EQ(ed.StoreRow(0), "N10 X1");
    EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam);
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(ReplaceTest, EnterPressesTheDefaultButtons) {
    OpenShown(ed, "G1 G1\n");
    ed.ui.ExpectDialog(IDD_FIND_REPLACE, [](HeadlessDialog &d) {
        d.Type(IDC_FIND_TEXT, "G1");
        d.Type(IDC_REPLACE_TEXT, "G01");
        d.PressEnter(); // "Find Next"
    });
    for (int i = 0; i < 2; ++i)
        ed.ui.ExpectDialog(IDD_REPLACE_STEP, [](HeadlessDialog &d) { d.PressEnter(); });
    ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
    ed.Command(IDM_REPLACE);
    EXPECT_EQ(ed.StoreRow(0), "G01 G01") << "Enter in the step dialog is \"&Replace\"";
}

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }

TEST(ReplaceLength, ARowNeverGrowsPast255CharactersAndTheSkippedAreCounted) {
    struct Case {
        int base;           // blanks before the matches
        int matches;        // "A" blank-separated
        int made;           // replacements by "AAA" that fit
        const char *report; // the closing message about the others, or ""
    };
    const Case cases[] = {
        {240, 3, 3, ""}, // 240 + 6 + 6 = 252
        {243, 3, 3, ""}, // exactly 255
        {244, 3, 2, "1 replacement was not made because its row would be longer than 255"},
        {246, 3, 1, "2 replacements were not made because their rows would be longer"},
        {248, 3, 0, "3 replacements were not made"}, // 254 read, none fits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base);
        std::string row = Repeat(' ', c.base);
        for (int i = 0; i < c.matches; ++i)
            row += "A ";
        EditorSession ed;
        OpenShown(ed, row + "\nA\n");
        ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
        if (*c.report)
            ed.ui.ExpectMessageBox(IDOK, c.report);
        ReplaceAll(ed, "A", "AAA");
        std::string expected = Repeat(' ', c.base);
        for (int i = 0; i < c.matches; ++i)
            expected += i < c.made ? "AAA " : "A ";
        EXPECT_EQ(ed.StoreRow(0), expected);
        EXPECT_LE(ed.StoreRow(0).size(), 255u);
        EXPECT_EQ(ed.StoreRow(1), "AAA") << "the search goes on after a refusal";
        if (*c.report) {
            EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Find and Replace");
        }
        ed.ExpectNoSurprises();
    }
}

TEST_F(ReplaceTest, OverlongRowsAreSearchedAsShownAndNeverRewritten) {
    const std::string longRow = "N10 X1 " + Repeat('Y', 300);
    std::string path = ed.Open(longRow + "\nN20 X1\n");
    ed.ui.Resize(800, 600);
    ed.ui.Send(WM_SETFOCUS);
    std::vector<Shown> seen;
    ExpectReplaceDialog(ed, "X1", "X2", IDC_FIND_NEXT);
    ExpectSteps(ed, IDD_REPLACE_STEP, {IDC_REPLACE_ONE, IDC_REPLACE_ONE}, &seen);
    ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
    ed.ui.ExpectMessageBox(IDOK, "1 replacement was not made");
    ed.Command(IDM_REPLACE);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (Shown{0, 4, "X1"})) << "the match in the overlong row is shown";
    EXPECT_EQ(ed.StoreRowType(0), 'O');
    EXPECT_EQ(ed.StoreRow(1), "N20 X2");
    ed.Command(IDM_SAVE);
    EXPECT_EQ(EditorSession::ReadFile(path), longRow + "\nN20 X2\n") << "the long row kept whole";
}

TEST_F(ReplaceTest, SavedFileHoldsTheReplacementsInItsOwnLineEnds) {
    std::string path = ed.Open("N10 G1 X1\r\nN20 G1 Y1\r\nN30 M30\r\n");
    ed.ui.Send(WM_SETFOCUS);
    ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
    ReplaceAll(ed, "g1 ", "G01 ");
    ed.Command(IDM_SAVE);
    EXPECT_EQ(EditorSession::ReadFile(path), "N10 G01 X1\r\nN20 G01 Y1\r\nN30 M30\r\n");
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(ReplaceTest, ReplacedRowsShowInTheChangeColour) {
    OpenShown(ed, "G1 X1\nG1 Y1\n");
    const Color change = 0x0000C0;
    MutableColorTable[kEditChangeClass] = {change, 0, 0};
    ed.Command(IDM_COLOR_CHANGES);
    ExpectReplaceDialog(ed, "G1", "G01", IDC_FIND_NEXT);
    ExpectSteps(ed, IDD_REPLACE_STEP, {IDC_REPLACE_ONE, IDC_FIND_NEXT}, nullptr);
    ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
    ed.Command(IDM_REPLACE);
    EXPECT_EQ(ed.ScreenRow(0), "G01 X1");
    EXPECT_EQ(ed.TextColorAt(0, 0), change);
    EXPECT_EQ(ed.TextColorAt(0, 1), kBlack) << "the skipped row is as loaded";
}

TEST_F(ReplaceTest, CtrlHOpensFindAndReplace) {
    OpenShown(ed, "X1\n");
    ed.ui.ExpectDialog(IDD_FIND_REPLACE, [](HeadlessDialog &d) { d.PressEscape(); });
    ed.Key('H', false, true);
    EXPECT_EQ(ed.ui.DialogsRun(), (std::vector<int>{IDD_FIND_REPLACE}));
    EXPECT_EQ(ed.StoreRow(0), "X1") << "Ctrl+H is no Backspace";
}

TEST_F(ReplaceTest, ViewOnlyFilesAreNeverReplacedIn) {
    std::string path = ed.WriteFile("view.nc", "X1\n");
    ed.Start({"V", path});
    ed.Key('H', false, true);
    ed.Command(IDM_REPLACE);
    EXPECT_TRUE(ed.ui.DialogsRun().empty());
    EXPECT_FALSE(ed.ui.IsMenuItemEnabled(IDM_REPLACE));
}

// A row ends at its line end: a replacement holding one would lose the rest of the row (the
// store keeps a row up to its first LF), so the dialog refuses it and stays open.
TEST_F(ReplaceTest, AReplacementHoldingALineEndIsRefusedAndNothingIsLost) {
    OpenShown(ed, "N10 G1 X1\nN20 G1\n");
    for (const char *replacement : {"G01\nM30", "G01\r", "\n"}) {
        for (int button : {IDC_REPLACE_ALL, IDC_FIND_NEXT}) {
            SCOPED_TRACE(std::string(replacement) + (button == IDC_FIND_NEXT ? " next" : " all"));
            bool stayedOpen = false;
            ed.ui.ExpectDialog(IDD_FIND_REPLACE, [&](HeadlessDialog &d) {
                Fill(d, IDC_FIND_TEXT, "G1");
                Fill(d, IDC_REPLACE_TEXT, replacement);
                d.Click(button);
                stayedOpen = !d.Ended() && d.Focus() == IDC_REPLACE_TEXT;
                d.Click(IDCANCEL);
            });
            ed.ui.ExpectMessageBox(IDOK, "The replacement cannot hold a line end.");
            ed.Command(IDM_REPLACE);
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Find and Replace");
            EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"N10 G1 X1", "N20 G1"}));
            EXPECT_EQ(Store.Modified, 0);
            ed.ExpectNoSurprises();
        }
    }
    ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
    ReplaceAll(ed, "G1", "G01 M30");
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"N10 G01 M30 X1", "N20 G01 M30"}));
}

} // namespace
} // namespace vantor

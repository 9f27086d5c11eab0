// Edits reach only the rows the screen shows: what is shown marked is what the block
// commands and the NC utilities act on, the drawn caret is where typing goes, and the
// caret's row stays on screen.
#include "tests/nc/nc_flows.h"
#include "tests/view/view_test_support.h"

#include <set>

namespace vantor {
namespace {

class MarkedBlockTest : public ViewTest {
  protected:
    // File rows shown inverse across the whole width.
    std::set<RowIndex> HighlightedRows() const {
        std::set<RowIndex> rows;
        RowIndex top = View.CurrentRow - View.CaretScreenRow;
        for (int s = 0; s <= View.LastScreenRow; ++s)
            if (RowInverse(s))
                rows.insert(top + s);
        return rows;
    }
    static std::set<RowIndex> Range(RowIndex first, RowIndex last) {
        std::set<RowIndex> rows;
        for (RowIndex r = first; r <= last; ++r)
            rows.insert(r);
        return rows;
    }
    // Rows "N10 X1.5 Y0", "N20 X2.5 Y1", ...
    static std::string XRows(int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += XRow(i) + "\n";
        return text;
    }
    static std::string XRow(int i, int shift = 0) {
        return "N" + std::to_string(10 * (i + 1)) + " X" + std::to_string(i + 1 + shift) + ".5 Y" +
               std::to_string(i);
    }
};

TEST_F(MarkedBlockTest, AQuickUpwardDragMarksTheRowsItShowsAndDeleteRemovesThoseRows) {
    Open(XRows(20));
    PointerEnters();
    ed.MouseDown(0, 9);
    ed.MouseMove(0, 5); // one move, straight from the row of the press
    ed.MouseUp(0, 5);
    EXPECT_EQ(HighlightedRows(), Range(5, 8));
    ed.Command(IDM_DELETE);
    std::vector<std::string> rows = ed.StoreRows();
    ASSERT_EQ(Store.LastRow, 20 - 4);
    EXPECT_EQ(rows[4], XRow(4));
    EXPECT_EQ(rows[5], XRow(9));
}

TEST_F(MarkedBlockTest, AnNcUtilityChangesExactlyTheRowsShownMarked) {
    Open(XRows(20));
    PointerEnters();
    ed.MouseDown(0, 9);
    ed.MouseMove(0, 5);
    ed.MouseUp(0, 5);
    std::set<RowIndex> shown = HighlightedRows();
    ASSERT_FALSE(shown.empty());
    Shift(ed, "100", "1", "X");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ed.StoreRow(i), XRow(i, shown.count(i) ? 100 : 0)) << "row " << i;
}

TEST_F(MarkedBlockTest, ShiftHomeAfterShiftDownFromInsideARowKeepsTheRowsShown) {
    Open(XRows(20));
    MoveDown(3);
    MoveRight(4);
    ed.Key(VK_DOWN, true); // rows 3 and 4, the caret on row 5
    std::set<RowIndex> before = HighlightedRows();
    EXPECT_EQ(before, Range(3, 4));
    ed.Key(VK_HOME, true);
    EXPECT_EQ(HighlightedRows(), before);
    ed.Command(IDM_CUT);
    EXPECT_EQ(Store.LastRow, 20 - 2);
    EXPECT_EQ(ed.StoreRow(3), XRow(5));
}

TEST_F(MarkedBlockTest, MarksKeptByAScrollStayShownUntilTheyAreDropped) {
    Open(XRows(20));
    ed.Key(VK_DOWN, true);
    ed.Key(VK_DOWN, true); // rows 0 and 1, the caret on row 2
    for (int i = 0; i < 3; ++i)
        ed.Scroll(SB_LINEUP); // a wheel notch at the top of the file moves nothing
    EXPECT_EQ(HighlightedRows(), Range(0, 1));
    EXPECT_TRUE(ed.ui.CaretVisible());
    ed.Type("Q"); // typing drops the marks a scroll left behind
    EXPECT_TRUE(HighlightedRows().empty());
    EXPECT_FALSE(ed.ui.IsMenuItemEnabled(IDM_CUT));
    ed.Command(IDM_DELETE); // the character after the caret
    EXPECT_EQ(ed.StoreRow(0), XRow(0));
    EXPECT_EQ(ed.StoreRow(1), XRow(1));
    EXPECT_EQ(ed.StoreRow(2), "Q" + XRow(2).substr(1));
}

TEST_F(MarkedBlockTest, MarksInsideARowBelongToTheirRow) {
    Open(XRows(40));
    MoveDown(3);
    MoveRight(4); // "N40 " marked in row 3
    ed.Key(VK_LEFT, true);
    ed.Key(VK_LEFT, true);
    ed.Key(VK_LEFT, true);
    ed.Key(VK_LEFT, true);
    ed.Scroll(SB_LINEDOWN); // row 3 still on screen, the caret now on row 4
    ASSERT_EQ(View.CurrentRow, 4);
    ExpectInverseSpan(2, 0, 4);
    ed.Command(IDM_DELETE);
    EXPECT_EQ(ed.StoreRow(3), XRow(3).substr(4));
    EXPECT_EQ(ed.StoreRow(4), XRow(4));
    Caret(0, 2); // where the characters were
}

TEST_F(MarkedBlockTest, MarksInsideARowScrolledOutOfViewAreNotEdited) {
    Open(XRows(40));
    MoveRight(4);
    for (int i = 0; i < 4; ++i)
        ed.Key(VK_LEFT, true); // "N10 " marked in row 0
    ed.Scroll(SB_LINEDOWN);
    int beeps = ed.ui.Beeps();
    ed.Command(IDM_DELETE);
    ed.Command(IDM_BACKSPACE);
    ed.Command(IDM_CUT);
    EXPECT_EQ(ed.ui.Beeps() - beeps, 3);
    EXPECT_EQ(ed.StoreRow(0), XRow(0));
    EXPECT_EQ(ed.StoreRow(1), XRow(1));
    ed.Scroll(SB_LINEUP); // back in view: still marked, and Delete takes it
    ExpectInverseSpan(0, 0, 4);
    ed.Command(IDM_DELETE);
    EXPECT_EQ(ed.StoreRow(0), XRow(0).substr(4));
}

TEST_F(MarkedBlockTest, ASmallerWindowKeepsTheCaretsRowOnScreen) {
    EditorSession e(1280, 800);
    std::string path = e.Open(Rows(60));
    Shown(e, 1280, 800);
    for (int i = 0; i < 31; ++i)
        e.Key(VK_DOWN);
    ASSERT_EQ(View.CurrentRow, 31);
    e.ui.Resize(600, 250);
    EXPECT_LE(View.CaretScreenRow, View.LastScreenRow);
    EXPECT_EQ(e.ui.CaretRow(), View.CaretScreenRow);
    e.Type("ZZZ");
    EXPECT_EQ(e.ScreenRow(View.CaretScreenRow), "ZZZ" + RowText(31));
    EXPECT_EQ(e.ScreenRow(0), RowText(31 - View.CaretScreenRow));
    e.Key(VK_DOWN);
    e.Key('S', false, true);
    EXPECT_EQ(e.StoreRow(31), "ZZZ" + RowText(31));
    e.ExpectNoSurprises();
}

TEST_F(MarkedBlockTest, AfterRowsAreRemovedTheCaretIsDrawnWhereTypingGoes) {
    for (int command : {IDM_DELETE, IDM_CUT}) {
        SCOPED_TRACE(command);
        EditorSession e;
        e.Open(XRows(20));
        Shown(e);
        for (int i = 0; i < 2; ++i)
            e.Key(VK_DOWN);
        for (int i = 0; i < 3; ++i)
            e.Key(VK_DOWN, true); // rows 2..4, the caret on row 5
        e.Command(command);
        EXPECT_EQ(View.CurrentRow, 2);
        EXPECT_EQ(e.ui.CaretRow(), 2);
        EXPECT_EQ(e.ui.CaretColumn(), 0);
        e.Type("Q");
        EXPECT_EQ(e.StoreRow(2), "Q" + XRow(5));
        EXPECT_EQ(e.ScreenRow(2), "Q" + XRow(5));
        e.ExpectNoSurprises();
    }
}

TEST_F(MarkedBlockTest, InNcModeTheCaretAfterARowDeleteKeepsItsLayoutColumn) {
    Open("G01X1.0Y2\nG02X3.0Y4\nG03X5.0Y6\n");
    ed.Command(IDM_NC_MODE);
    ASSERT_EQ(ed.ScreenRow(0), "G01  X1.0 Y2");
    MoveRight(5);          // on the X
    ed.Key(VK_DOWN, true); // rows 0 and 1
    ed.Command(IDM_DELETE);
    EXPECT_EQ(ed.ScreenRow(0), "G03  X5.0 Y6");
    EXPECT_EQ(View.CaretColumn, 5);
    Caret(5, 0);
    ed.Type("Q");
    EXPECT_EQ(ed.StoreRow(0), "G03QX5.0Y6");
}

TEST_F(MarkedBlockTest, CopyThenPasteOverTheSameMarkedTextChangesNothing) {
    Open("N10 G01 X1.5\nN20 Y2.\n");
    MoveRight(4);
    for (int i = 0; i < 4; ++i)
        ed.Key(VK_LEFT, true);
    ed.Key('C', false, true);
    ed.Key('V', false, true);
    EXPECT_EQ(ed.StoreRow(0), "N10 G01 X1.5");
}

TEST_F(MarkedBlockTest, TextPastedOntoTheFinalRowIsReachedByTheUtilitiesAndMoveTo) {
    Open("N10 X1.5\nN20 Y2.\n");
    ed.Key(VK_END, true); // the whole of row 0, inside the row
    ed.Key('C', false, true);
    ed.Key(VK_DOWN);             // ends the marking
    ed.Key(VK_END, false, true); // the final row
    ed.Key('V', false, true);
    EXPECT_EQ(ed.StoreRow(2), "N10 X1.5");
    EXPECT_EQ(Store.LastRow, 3);
    EXPECT_EQ(ed.StoreRow(3), "");
    Shift(ed, "100", "1", "X");
    EXPECT_EQ(ed.StoreRow(0), "N10 X101.5");
    EXPECT_EQ(ed.StoreRow(2), "N10 X101.5");
}

TEST_F(MarkedBlockTest, AFinalRowGivenTextIsInTheUtilitiesRangeAndFoundByItsLineNumber) {
    Open("N10 X1.5\n");
    WriteRowText(Store.LastRow, "N77 X2.5"); // as any row operation may leave it
    RowRange range = UtilityRowRange();
    EXPECT_EQ(range.first, 0);
    EXPECT_EQ(range.end, Store.LastRow + 1);
    EXPECT_EQ(FindLineNumber(77), Store.LastRow);
}

} // namespace
} // namespace vantor

// Caret movement, block marking with Shift and with the mouse, the scroll bar, auto-scroll
// while dragging, and sideways scrolling of long rows.
#include "tests/view/view_test_support.h"

namespace vantor {
namespace {

class CaretAndSelection : public ViewTest {};

TEST_F(CaretAndSelection, ArrowsStayInsideTheFileAndKeepTheColumn) {
    Open("ABCDEFGH\nAB\nABCDEF\n");
    ed.Key(VK_LEFT);
    Caret(0, 0);
    ed.Key(VK_UP);
    Caret(0, 0);
    MoveRight(6);
    ed.Key(VK_DOWN); // past the end of the shorter row
    Caret(6, 1);
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN); // the empty final row
    ed.Key(VK_DOWN);
    Caret(6, 3);
    EXPECT_EQ(View.CurrentRow, 3);
    ed.Key(VK_END);
    Caret(0, 3);
    ed.Key(VK_UP);
    ed.Key(VK_END);
    Caret(6, 2);
    ed.Key(VK_HOME);
    Caret(0, 2);
    EXPECT_EQ(ed.ui.StatusField(STATUS_ROW), "3");
    EXPECT_EQ(ed.ui.StatusField(STATUS_COLUMN), "1");
}

TEST_F(CaretAndSelection, DownAtTheBottomScrollsOneRowAndUpAtTheTopScrollsBack) {
    Open(Rows(100));
    MoveDown(kLastScreenRow);
    Caret(0, kLastScreenRow);
    ed.Key(VK_DOWN);
    Caret(0, kLastScreenRow);
    EXPECT_EQ(View.CurrentRow, kLastScreenRow + 1);
    EXPECT_EQ(ed.ScreenRow(0), RowText(1));
    EXPECT_EQ(ed.ScreenRow(kLastScreenRow), RowText(kLastScreenRow + 1));
    for (int i = 0; i < kLastScreenRow; ++i)
        ed.Key(VK_UP);
    Caret(0, 0);
    ed.Key(VK_UP);
    Caret(0, 0);
    EXPECT_EQ(ed.ScreenRow(0), RowText(0));
}

TEST_F(CaretAndSelection, CtrlHomeAndCtrlEndGoToTheEndsOfTheFile) {
    Open(Rows(100));
    ed.Key(VK_END, false, true);
    EXPECT_EQ(View.CurrentRow, 100);
    Caret(0, kLastScreenRow);
    EXPECT_EQ(ed.ScreenRow(kLastScreenRow - 1), RowText(99));
    EXPECT_EQ(ed.ScreenRow(0), RowText(100 - kLastScreenRow));
    EXPECT_EQ(ed.ui.ScrollPosition(), 100 / kLastScreenRow);
    ed.Key(VK_HOME, false, true);
    Caret(0, 0);
    EXPECT_EQ(View.CurrentRow, 0);
    EXPECT_EQ(ed.ScreenRow(0), RowText(0));
    EXPECT_EQ(ed.ui.ScrollPosition(), 0);
}

TEST_F(CaretAndSelection, CtrlEndInAShortFileStaysOnTheFirstPage) {
    Open("A\nB\n");
    ed.Key(VK_END, false, true);
    Caret(0, 2);
    EXPECT_EQ(ed.ScreenRow(0), "A");
}

TEST_F(CaretAndSelection, PageDownAndPageUpMoveByAPageAndKeepTheScreenRow) {
    Open(Rows(100));
    MoveDown(5);
    ed.Key(VK_NEXT);
    EXPECT_EQ(View.CurrentRow, 35 + 5);
    Caret(0, 5);
    EXPECT_EQ(ed.ScreenRow(0), RowText(35));
    ed.Key(VK_NEXT);
    ed.Key(VK_NEXT); // the last page: one blank row below the end
    EXPECT_EQ(ed.ScreenRow(0), RowText(100 - kLastScreenRow + 1));
    EXPECT_EQ(View.CurrentRow, 100 - kLastScreenRow + 1 + 5);
    ed.Key(VK_PRIOR);
    EXPECT_EQ(ed.ScreenRow(0), RowText(100 - kLastScreenRow + 1 - 35));
    Caret(0, 5);
}

TEST_F(CaretAndSelection, PageUpTwiceAtTheTopGoesToTheFirstRow) {
    Open(Rows(100));
    ed.Key(VK_NEXT);
    MoveDown(5);
    ed.Key(VK_PRIOR);
    EXPECT_EQ(ed.ScreenRow(0), RowText(0));
    EXPECT_EQ(View.CurrentRow, 5);
    Caret(0, 5);
    ed.Key(VK_PRIOR);
    EXPECT_EQ(View.CurrentRow, 0);
    Caret(0, 0);
}

TEST_F(CaretAndSelection, PageUpInTheMiddleNeverJumpsToTheFirstRow) {
    Open(Rows(300));
    ed.Key(VK_NEXT);
    ed.Key(VK_NEXT);
    ed.Key(VK_NEXT);
    ed.Key(VK_PRIOR);              // top 70
    MoveDown(kLastScreenRow + 35); // top 105
    ed.Key(VK_PRIOR);              // back to top 70, as before
    EXPECT_EQ(ed.ScreenRow(0), RowText(70));
    Caret(0, kLastScreenRow);
}

TEST_F(CaretAndSelection, PageDownInAFileShorterThanTheViewDoesNothing) {
    Open(Rows(10));
    MoveDown(3);
    ed.Key(VK_NEXT);
    EXPECT_EQ(View.CurrentRow, 3);
    Caret(0, 3);
}

TEST_F(CaretAndSelection, PageDownPastTheLastFullPageNeverMovesBack) {
    // The scroll bar can leave the top row below the last full page; Page Down then keeps
    // the view where it is instead of paging back up.
    struct Case {
        const char *name;
        int thumb;     // thumb position released first
        int lineDowns; // then this many scroll bar line downs
    };
    const Case cases[] = {
        {"thumb on the last page", 2, 0},
        {"line downs to the last row", 2, 40},
        {"line downs from the top", 0, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession e;
        e.Open(Rows(100));
        Shown(e);
        e.Scroll(SB_THUMBPOSITION, c.thumb);
        for (int i = 0; i < c.lineDowns; ++i)
            e.Scroll(SB_LINEDOWN);
        RowIndex row = View.CurrentRow, top = View.CurrentRow - View.CaretScreenRow;
        e.Key(VK_NEXT);
        EXPECT_EQ(View.CurrentRow - View.CaretScreenRow, top);
        EXPECT_EQ(View.CurrentRow, row);
        e.Scroll(SB_PAGEDOWN);
        EXPECT_EQ(View.CurrentRow, row);
        EXPECT_LE(View.CurrentRow, Store.LastRow);
        e.ExpectNoSurprises();
    }
}

TEST_F(CaretAndSelection, ShiftWithLeftRightHomeAndEndMarksInsideTheRow) {
    struct Case {
        const char *name;
        int startColumn;
        std::vector<int> keys;
        int from, to; // marked columns [from, to)
        int caret;
    };
    const Case cases[] = {
        {"right", 2, {VK_RIGHT, VK_RIGHT, VK_RIGHT}, 2, 5, 5},
        {"left", 5, {VK_LEFT, VK_LEFT}, 3, 5, 3},
        {"home", 4, {VK_HOME}, 0, 4, 0},
        {"end", 2, {VK_END}, 2, 7, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession session;
        session.Open("G01X1.0\nN2\n");
        Shown(session);
        for (int i = 0; i < c.startColumn; ++i)
            session.Key(VK_RIGHT);
        for (int key : c.keys)
            session.Key(key, true);
        EXPECT_EQ(View.BlockMarking, 1);
        EXPECT_EQ(View.BlockStart.Row, 0);
        EXPECT_EQ(View.BlockEnd.Row, -1);
        EXPECT_EQ(View.BlockStart.Column, c.from);
        EXPECT_EQ(View.BlockEnd.Column, c.to);
        EXPECT_EQ(View.CaretColumn, c.caret);
        EXPECT_FALSE(session.ui.CaretVisible());
        for (int col = 0; col < 10; ++col)
            EXPECT_EQ(session.BackgroundAt(col, 0) == kBlack, col >= c.from && col < c.to)
                << "column " << col;
        // Cut takes exactly the marked characters.
        session.Command(IDM_CUT);
        std::string expected = std::string("G01X1.0").erase(c.from, c.to - c.from);
        EXPECT_EQ(session.StoreRow(0), expected);
        session.ExpectNoSurprises();
    }
}

TEST_F(CaretAndSelection, ShiftDownAndUpMarkWholeRowsAboveTheCaret) {
    Open(Rows(20));
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN, true);
    ed.Key(VK_DOWN, true);
    EXPECT_EQ(View.BlockStart.Row, 1);
    EXPECT_EQ(View.BlockEnd.Row, 2);
    Caret(0, 3);
    EXPECT_FALSE(RowInverse(0));
    EXPECT_TRUE(RowInverse(1));
    EXPECT_TRUE(RowInverse(2));
    EXPECT_FALSE(RowInverse(3));
    ed.Key(VK_UP, true); // back up: the block shrinks
    EXPECT_EQ(View.BlockEnd.Row, 1);
    EXPECT_FALSE(RowInverse(2));
    ed.Key(VK_ESCAPE);
    EXPECT_EQ(View.BlockStart.Row, -1);
    EXPECT_FALSE(RowInverse(1));

    Caret(0, 2);
    MoveDown(2);
    ed.Key(VK_UP, true);
    ed.Key(VK_UP, true);
    EXPECT_EQ(View.BlockStart.Row, 2);
    EXPECT_EQ(View.BlockEnd.Row, 3);
    Caret(0, 2);
    EXPECT_FALSE(RowInverse(1));
    EXPECT_TRUE(RowInverse(2));
    EXPECT_TRUE(RowInverse(3));
    EXPECT_FALSE(RowInverse(4));
    ed.Command(IDM_CUT);
    EXPECT_EQ(ed.StoreRow(2), RowText(4));
}

TEST_F(CaretAndSelection, ShiftDownFromInsideARowMarksItAndTheNextRow) {
    Open(Rows(20));
    ed.Key(VK_DOWN);
    MoveRight(2);
    ed.Key(VK_DOWN, true);
    EXPECT_EQ(View.BlockStart.Row, 1);
    EXPECT_EQ(View.BlockEnd.Row, 2);
    Caret(0, 3);
    ed.Key(VK_DOWN, true);
    EXPECT_EQ(View.BlockEnd.Row, 3);
}

TEST_F(CaretAndSelection, ShiftPagesAndCtrlShiftEndsMarkRows) {
    struct Case {
        const char *name;
        int downFirst;
        int key;
        bool ctrl;
        RowIndex first, last;
    };
    const Case cases[] = {
        {"page down", 2, VK_NEXT, false, 2, 37},
        {"page up", 40, VK_PRIOR, false, 34, 40},
        {"ctrl end", 3, VK_END, true, 3, 100},
        {"ctrl home", 7, VK_HOME, true, 0, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession session;
        session.Open(Rows(100));
        Shown(session);
        for (int i = 0; i < c.downFirst; ++i)
            session.Key(VK_DOWN);
        session.Key(c.key, true, c.ctrl);
        BlockMark a = View.BlockStart, b = View.BlockEnd;
        if (b.Row < a.Row)
            std::swap(a, b);
        EXPECT_EQ(a.Row, c.first);
        EXPECT_EQ(b.Row, c.last);
        EXPECT_EQ(View.BlockMarking, 1);
        RowIndex top = View.CurrentRow - View.CaretScreenRow;
        for (int s = 0; s <= kLastScreenRow; ++s) {
            RowIndex r = top + s;
            EXPECT_EQ(session.BackgroundAt(0, s) == kBlack, r >= c.first && r <= c.last)
                << "row " << r;
        }
        session.ExpectNoSurprises();
    }
}

TEST_F(CaretAndSelection, APlainMovementKeyEndsTheMarking) {
    Open(Rows(20));
    ed.Key(VK_DOWN, true);
    ed.Key(VK_DOWN);
    EXPECT_EQ(View.BlockMarking, 0);
    EXPECT_EQ(View.BlockStart.Row, -1);
    EXPECT_FALSE(RowInverse(0));
    EXPECT_TRUE(ed.ui.CaretVisible());
}

TEST_F(CaretAndSelection, DragOnOneRowMarksTheColumnsBetween) {
    Open("G01X1.0Y2.0\nN2\n");
    PointerEnters();
    ed.MouseDown(2, 0);
    ed.MouseMove(4, 0);
    ed.MouseMove(7, 0);
    ed.MouseUp(7, 0);
    EXPECT_EQ(View.BlockMarking, 1);
    EXPECT_EQ(View.BlockStart.Row, 0);
    EXPECT_EQ(View.BlockStart.Column, 2);
    EXPECT_EQ(View.BlockEnd.Row, -1);
    EXPECT_EQ(View.BlockEnd.Column, 7);
    ExpectInverseSpan(0, 2, 7);
    ed.Command(IDM_DELETE);
    EXPECT_EQ(ed.StoreRow(0), "G0Y2.0");
}

TEST_F(CaretAndSelection, DragOverRowsMarksTheRowUnderThePointerToo) {
    Open(Rows(20));
    PointerEnters();
    ed.MouseDown(3, 5);
    ed.MouseMove(4, 5);
    ed.MouseMove(4, 6);
    ed.MouseMove(2, 8);
    ed.MouseUp(2, 8);
    EXPECT_EQ(View.BlockStart.Row, 5);
    EXPECT_EQ(View.BlockEnd.Row, 8);
    EXPECT_EQ(View.BlockMarking, 1);
    for (int s = 3; s <= 9; ++s)
        EXPECT_EQ(RowInverse(s), s >= 5 && s <= 8) << "screen row " << s;
    EXPECT_FALSE(ed.ui.CaretVisible());
    ed.Command(IDM_DELETE);
    EXPECT_EQ(Store.LastRow, 20 - 4);
    EXPECT_EQ(ed.StoreRow(5), RowText(9));
}

TEST_F(CaretAndSelection, DragDownAndBackUpEndsAtThePointer) {
    Open(Rows(20));
    PointerEnters();
    ed.MouseDown(0, 5);
    ed.MouseMove(1, 5);
    ed.MouseMove(1, 9);
    ed.MouseMove(1, 7); // back up, still below the press
    ed.MouseUp(1, 7);
    EXPECT_EQ(View.BlockStart.Row, 5);
    EXPECT_EQ(View.BlockEnd.Row, 7);
    for (int s = 3; s <= 10; ++s)
        EXPECT_EQ(RowInverse(s), s >= 5 && s <= 7) << "screen row " << s;
    ed.Key(VK_DOWN); // a plain key ends it
    EXPECT_FALSE(RowInverse(6));
}

TEST_F(CaretAndSelection, DragUpwardMarksTheRowsUpToThePointerAndCanTurnBack) {
    Open(Rows(20));
    PointerEnters();
    ed.MouseDown(0, 8);
    ed.MouseMove(1, 8);
    ed.MouseMove(1, 7);
    ed.MouseMove(1, 5);
    EXPECT_EQ(View.BlockStart.Row, 5);
    EXPECT_EQ(View.BlockEnd.Row, 7);
    for (int s = 3; s <= 9; ++s)
        EXPECT_EQ(RowInverse(s), s >= 5 && s <= 7) << "screen row " << s;
    ed.MouseMove(1, 10); // back down past the start
    ed.MouseUp(1, 10);
    EXPECT_EQ(View.BlockStart.Row, 5);
    EXPECT_EQ(View.BlockEnd.Row, 10);
    for (int s = 3; s <= 11; ++s)
        EXPECT_EQ(RowInverse(s), s >= 5 && s <= 10) << "screen row " << s;
}

TEST_F(CaretAndSelection, AClickMarksNothingAndAClickBelowTheTextLandsOnTheLastRow) {
    Open("A1\nB2\nC3\n");
    PointerEnters();
    ed.MouseDown(7, 20);
    ed.MouseMove(7, 20);
    ed.MouseUp(7, 20);
    Caret(7, 3);
    EXPECT_EQ(View.CurrentRow, 3);
    EXPECT_EQ(View.BlockStart.Row, -1);
    EXPECT_EQ(View.BlockMarking, 0);
    EXPECT_TRUE(ed.ui.CaretVisible());
    ed.MouseDown(1, 1);
    ed.MouseUp(1, 1);
    Caret(1, 1);
    EXPECT_EQ(ed.ui.StatusField(STATUS_ROW), "2");
}

TEST_F(CaretAndSelection, MarksLeftByAScrollEndWithAClickAKeyOrACharacter) {
    // After a scroll the block's marks are kept but no longer shown. Once the user has
    // clicked, moved or typed elsewhere, Delete acts at the caret and never removes rows
    // the user cannot see.
    struct Case {
        const char *name;
        void (*act)(EditorSession &);
    };
    const Case cases[] = {
        {"click",
         [](EditorSession &e) {
             e.MouseDown(2, 9);
             e.MouseUp(2, 9);
         }},
        {"plain movement key", [](EditorSession &e) { e.Key(VK_DOWN); }},
        {"typed character", [](EditorSession &e) { e.Type("Q"); }},
        {"escape", [](EditorSession &e) { e.ui.PressKey(VK_ESCAPE, false, false, 27); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession e;
        e.Open(Rows(50));
        Shown(e);
        e.MouseMove(0, 0, false);
        e.Key(VK_DOWN, true);
        e.Key(VK_DOWN, true); // rows 0 and 1 marked
        e.Scroll(SB_LINEDOWN);
        ASSERT_EQ(View.BlockStart.Row, 0);
        c.act(e);
        EXPECT_EQ(View.BlockStart.Row, -1);
        EXPECT_EQ(View.BlockEnd.Row, -1);
        e.Key(VK_DELETE);
        EXPECT_EQ(Store.LastRow, 50);
        EXPECT_EQ(e.StoreRow(0), RowText(0));
        EXPECT_EQ(e.StoreRow(1), RowText(1));
        e.ExpectNoSurprises();
    }
}

TEST_F(CaretAndSelection, AClickWritesThePendingRowBack) {
    Open("A1\nB2\n");
    ed.Type("X");
    ed.MouseDown(0, 1);
    ed.MouseUp(0, 1);
    EXPECT_EQ(Store.PendingRow, -1);
    EXPECT_EQ(ed.StoreRow(0), "XA1");
}

TEST_F(CaretAndSelection, TheFirstMoveAfterOpeningNeverStartsABlock) {
    Open(Rows(20));
    ed.MouseDown(2, 2);
    ed.MouseMove(6, 4);
    EXPECT_EQ(View.BlockMarking, 0);
    ed.MouseUp(6, 4);
    EXPECT_EQ(View.BlockStart.Row, -1);
    Caret(2, 2);
}

TEST_F(CaretAndSelection, DraggingBelowTheViewScrollsAndExtendsTheBlock) {
    Open(Rows(100));
    PointerEnters();
    ed.MouseDown(0, 30);
    ed.MouseMove(1, 30);
    ed.MouseMove(1, kLastScreenRow);
    Rect client = ed.ui.ClientRectOnScreen();
    ed.ui.SetCursorOnScreen({10, client.top + (kLastScreenRow + 2) * 16});
    ed.ui.FireTimer(1);
    ed.ui.FireTimer(1);
    EXPECT_EQ(View.CurrentRow, kLastScreenRow + 2);
    Caret(1, kLastScreenRow);
    EXPECT_EQ(ed.ScreenRow(0), RowText(2));
    EXPECT_EQ(View.BlockStart.Row, 30);
    EXPECT_EQ(View.BlockEnd.Row, kLastScreenRow + 2);
    EXPECT_TRUE(RowInverse(kLastScreenRow));
    ed.ui.SetCursorOnScreen({10, client.top - 5});
    ed.ui.FireTimer(1); // above: the caret jumps to the top row
    Caret(1, 0);
    EXPECT_EQ(View.CurrentRow, 2);
    ed.ui.FireTimer(1); // then one row per tick
    EXPECT_EQ(View.CurrentRow, 1);
    EXPECT_EQ(ed.ScreenRow(0), RowText(1));
    EXPECT_EQ(View.BlockStart.Row, 1);
    ed.MouseUp(1, 0);
}

TEST_F(CaretAndSelection, ScrollBarLinesMoveTheTextUnderTheCaret) {
    Open(Rows(100));
    MoveDown(3);
    ed.Scroll(SB_LINEDOWN);
    EXPECT_EQ(ed.ScreenRow(0), RowText(1));
    EXPECT_EQ(View.CurrentRow, 4);
    Caret(0, 3);
    ed.Scroll(SB_LINEUP);
    EXPECT_EQ(ed.ScreenRow(0), RowText(0));
    ed.Scroll(SB_LINEUP); // the top row is row 0: nothing
    EXPECT_EQ(View.CurrentRow, 3);
    EXPECT_EQ(ed.ScreenRow(0), RowText(0));
    ed.Key(VK_END, false, true);
    RowIndex before = View.CurrentRow;
    ed.Scroll(SB_LINEDOWN); // on the last row: nothing
    EXPECT_EQ(View.CurrentRow, before);
    for (int code : {SB_TOP, SB_BOTTOM, SB_ENDSCROLL})
        ed.Scroll(code, 1);
    EXPECT_EQ(View.CurrentRow, before);
}

TEST_F(CaretAndSelection, ScrollBarPagesAreThePageKeys) {
    Open(Rows(100));
    ed.Scroll(SB_PAGEDOWN);
    EXPECT_EQ(ed.ScreenRow(0), RowText(35));
    ed.Scroll(SB_PAGEUP);
    EXPECT_EQ(ed.ScreenRow(0), RowText(0));
}

TEST_F(CaretAndSelection, TheThumbCountsPagesOfTheView) {
    // 33 rows of cells: LastScreenRow 30.
    ed.Open(Rows(900));
    Shown(ed, 800, 33 * 16);
    EXPECT_EQ(View.LastScreenRow, 30);
    EXPECT_EQ(ed.ui.ScrollHigh(), 30);
    MoveDown(4);
    ed.Scroll(SB_THUMBPOSITION, 10);
    EXPECT_EQ(ed.ScreenRow(0), RowText(300));
    EXPECT_EQ(View.CurrentRow, 304);
    Caret(0, 4);
    EXPECT_EQ(ed.ui.ScrollPosition(), 10);
    ed.Scroll(SB_THUMBPOSITION, 30); // the end: the caret stays on the last row
    EXPECT_EQ(View.CurrentRow, 900);
    EXPECT_EQ(View.CaretScreenRow, 0);
}

TEST_F(CaretAndSelection, AScrollBarKeepsTheBlockForTheBlockCommands) {
    Open(Rows(100));
    ed.Key(VK_DOWN, true);
    ed.Key(VK_DOWN, true);
    ed.Scroll(SB_LINEDOWN);
    EXPECT_EQ(View.BlockMarking, 0);
    EXPECT_EQ(View.BlockStart.Row, 0);
    EXPECT_EQ(View.BlockEnd.Row, 1);
    ed.Command(IDM_DELETE);
    EXPECT_EQ(ed.StoreRow(0), RowText(2));
}

TEST_F(CaretAndSelection, LongFilesCapTheScrollRangeAndMapItOverTheWholeFile) {
    // One screen row per page: 40000 pages, more than the bar holds.
    ed.Open(Rows(40000));
    Shown(ed, 800, 4 * 16);
    ASSERT_EQ(View.LastScreenRow, 1);
    EXPECT_EQ(ed.ui.ScrollHigh(), 30000);
    ed.Scroll(SB_THUMBPOSITION, 30000);
    EXPECT_EQ(ed.ScreenRow(0), RowText(40000 - 1));
    EXPECT_LE(View.CurrentRow, Store.LastRow);
    EXPECT_GE(View.CaretScreenRow, 0);
    EXPECT_EQ(ed.ui.ScrollPosition(), 30000);
    ed.Scroll(SB_THUMBPOSITION, 15000);
    EXPECT_EQ(ed.ui.ScrollPosition(), 15000);
    RowIndex top = View.CurrentRow - View.CaretScreenRow;
    EXPECT_NEAR(top, 20000, 2);
    ed.Key(VK_END, false, true);
    EXPECT_EQ(ed.ui.ScrollPosition(), 30000);
    ed.Key(VK_HOME, false, true);
    EXPECT_EQ(ed.ui.ScrollPosition(), 0);
    for (int pos : {1, 7, 12345, 29999}) {
        ed.Scroll(SB_THUMBPOSITION, pos);
        EXPECT_EQ(ed.ui.ScrollPosition(), pos);
        EXPECT_GE(View.CaretScreenRow, 0);
    }
}

TEST_F(CaretAndSelection, LongRowsScrollSidewaysWithTheCaret) {
    std::string row;
    for (int i = 0; i < 15; ++i)
        row += "X" + std::to_string(100000000 + i); // 10 characters a word
    ASSERT_EQ(row.size(), 150u);
    Open(row + "\nN2\n");
    ed.Key(VK_END);
    EXPECT_EQ(View.CaretColumn, 150);
    int first = View.HScrollColumn;
    EXPECT_GT(first, 50);
    EXPECT_EQ(ed.ui.CaretColumn(), 150 - first);
    EXPECT_EQ(ed.ScreenRow(0), row.substr(static_cast<size_t>(first)));
    EXPECT_EQ(ed.ScreenRow(1), first < 2 ? "N2" : "");
    ed.Type("Z");
    EXPECT_EQ(ed.ScreenRow(0), (row + "Z").substr(static_cast<size_t>(first)));
    // A click maps to the text column shown there.
    ed.MouseDown(3, 0);
    ed.MouseUp(3, 0);
    EXPECT_EQ(View.CaretColumn, first + 3);
    ed.Key(VK_HOME);
    EXPECT_EQ(View.HScrollColumn, 0);
    EXPECT_EQ(ed.ScreenRow(0), row.substr(0, kColumns + 1));
    Caret(0, 0);
    // Right goes on past the right edge.
    MoveRight(120);
    EXPECT_EQ(View.CaretColumn, 120);
    EXPECT_EQ(ed.ui.CaretColumn(), 120 - View.HScrollColumn);
    EXPECT_LT(ed.ui.CaretColumn(), kColumns);
}

} // namespace
} // namespace vantor

// Keyboard editing: typing in insert and overwrite mode with padding and the length limits,
// Enter and Ctrl+Enter, Backspace and Delete with their joins, Tab stops, Insert, Escape,
// NC mode typing, rows too long to edit and the view-only mode.
#include "tests/view/view_test_support.h"

namespace vantor {
namespace {

class KeyboardEditing : public ViewTest {};

TEST_F(KeyboardEditing, TypingPastTheEndPadsWithBlanksAndReachesTheStoreWhenTheCaretLeaves) {
    Open("G01X\nN20\n");
    MoveRight(10);
    ed.Type("Y2");
    EXPECT_EQ(ed.ScreenRow(0), "G01X      Y2");
    Caret(12, 0);
    EXPECT_EQ(Store.PendingRow, 0);
    EXPECT_EQ(Store.Modified, 1);
    ed.Key(VK_DOWN);
    EXPECT_EQ(Store.PendingRow, -1);
    EXPECT_EQ(ed.StoreRow(0), "G01X      Y2");
    EXPECT_EQ(ed.StoreRowType(0), 'C');
    EXPECT_EQ(ed.StoreRow(1), "N20");
}

TEST_F(KeyboardEditing, InsertAndOverwriteAtThePositionAndCaseIsKept) {
    Open("G01X1.0\n");
    MoveRight(3);
    ed.Type("y");
    EXPECT_EQ(ed.ScreenRow(0), "G01yX1.0");
    ed.Key(VK_INSERT);
    EXPECT_EQ(View.OverwriteMode, 1);
    EXPECT_EQ(ed.ui.StatusField(STATUS_OVR), " OVR");
    ed.Type("AB");
    EXPECT_EQ(ed.ScreenRow(0), "G01yAB.0");
    MoveRight(2);
    ed.Type("CD"); // overwriting at the end appends
    EXPECT_EQ(ed.ScreenRow(0), "G01yAB.0CD");
    Caret(10, 0);
}

TEST_F(KeyboardEditing, InsertOrShiftInsertOrCtrlInsertToggleOnlyWithoutModifiers) {
    Open("A\n");
    ed.Key(VK_INSERT, true, false); // Paste accelerator: no toggle
    ed.Key(VK_INSERT, false, true); // Copy accelerator
    EXPECT_EQ(View.OverwriteMode, 0);
    ed.ui.Send(WM_KEYDOWN, VK_INSERT, 1);
    EXPECT_EQ(View.OverwriteMode, 1);
    ed.ui.SetKeyDown(VK_SHIFT, true);
    ed.ui.Send(WM_KEYDOWN, VK_INSERT, 1);
    ed.ui.SetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(View.OverwriteMode, 1);
}

TEST_F(KeyboardEditing, TypingStopsAtTheRowLengthLimits) {
    struct Case {
        int length; // row length before
        int column; // caret column
        bool overwrite;
        bool accepted;
    };
    const Case cases[] = {
        {249, 249, false, true},  {250, 250, false, false}, {100, 250, false, true},
        {100, 251, false, false}, {250, 250, true, true},   {250, 251, true, false},
        {251, 10, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length) + " column " + std::to_string(c.column) +
                     (c.overwrite ? " overwrite" : " insert"));
        EditorSession session;
        std::string row(static_cast<size_t>(c.length), 'A');
        session.Open(row + "\nB\n");
        Shown(session);
        if (c.overwrite)
            session.Key(VK_INSERT);
        for (int i = 0; i < c.column; ++i)
            session.Key(VK_RIGHT);
        session.Type("Z");
        session.Key(VK_DOWN);
        std::string stored = session.StoreRow(0);
        if (c.accepted) {
            EXPECT_EQ(stored.size(), static_cast<size_t>(std::max(
                                         c.overwrite ? c.length : c.length + 1, c.column + 1)));
            EXPECT_EQ(stored[static_cast<size_t>(c.column)], 'Z');
        } else {
            EXPECT_EQ(stored, row);
        }
        session.ExpectNoSurprises();
    }
}

TEST_F(KeyboardEditing, EnterAtColumnZeroInsertsABlankRowAndTheCaretFollowsTheText) {
    Open("A1\nB2\nC3\n");
    ed.Key(VK_DOWN);
    ed.Key(VK_RETURN);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"A1", "", "B2", "C3", ""}));
    Caret(0, 2);
    EXPECT_EQ(View.CurrentRow, 2);
    EXPECT_EQ(ed.ScreenRow(1), "");
    EXPECT_EQ(ed.ScreenRow(2), "B2");
    EXPECT_EQ(ed.ScreenRow(3), "C3");
}

TEST_F(KeyboardEditing, EnterAtTheEndAndInTheMiddleSplitsTheRow) {
    Open("G01X1.0\nN2\n");
    ed.Key(VK_END);
    ed.Key(VK_RETURN);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"G01X1.0", "", "N2", ""}));
    Caret(0, 1);
    ed.Key(VK_UP);
    MoveRight(3);
    ed.Key(VK_RETURN);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"G01", "X1.0", "", "N2", ""}));
    EXPECT_EQ(ed.ScreenRow(0), "G01");
    EXPECT_EQ(ed.ScreenRow(1), "X1.0");
    Caret(0, 1);
}

TEST_F(KeyboardEditing, EnterAfterTypingOnTheFinalRowKeepsAnEmptyFinalRow) {
    Open("A\n");
    ed.Key(VK_DOWN);
    ed.Type("B\n");
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"A", "B", ""}));
    Caret(0, 2);
    ed.Key(VK_INSERT); // overwrite mode: Enter only moves on, a final row appears
    ed.Type("C\n");
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"A", "B", "C", ""}));
    Caret(0, 3);
}

TEST_F(KeyboardEditing, EnterInTheMiddleOfTextTypedOnTheFinalRowKeepsAnEmptyFinalRow) {
    Open("A\n");
    ed.Key(VK_DOWN);
    ed.Type("BC");
    ed.Key(VK_LEFT);
    ed.Key(VK_RETURN);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"A", "B", "C", ""}));
    Caret(0, 2);
}

TEST_F(KeyboardEditing, EnterInOverwriteModeMovesWithoutSplitting) {
    Open("G01X1.0\nN2\n");
    ed.Key(VK_INSERT);
    MoveRight(3);
    ed.Key(VK_RETURN);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"G01X1.0", "N2", ""}));
    Caret(0, 1);
}

TEST_F(KeyboardEditing, CtrlEnterDeletesTheRowAtColumnZeroAndCutsItOffElsewhere) {
    Open("R0\nG01X1.0\nR2\n");
    ed.Key(VK_DOWN);
    MoveRight(3);
    ed.Key(VK_RETURN, false, true);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"R0", "G01", "R2", ""}));
    EXPECT_EQ(ed.ScreenRow(1), "G01");
    Caret(3, 1);
    ed.Key(VK_HOME);
    ed.Key(VK_RETURN, false, true);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"R0", "R2", ""}));
    EXPECT_EQ(ed.ScreenRow(1), "R2");
    EXPECT_EQ(View.BlockStart.Row, -1);
}

TEST_F(KeyboardEditing, CtrlEnterCutsOffInOverwriteModeToo) {
    Open("G01X1.0\n");
    ed.Key(VK_INSERT);
    MoveRight(3);
    ed.Key(VK_RETURN, false, true);
    EXPECT_EQ(ed.ScreenRow(0), "G01");
    EXPECT_EQ(ed.StoreRow(0), "G01");
    Caret(3, 0);
}

TEST_F(KeyboardEditing, CtrlEnterInTextTypedOnTheFinalRowKeepsAnEmptyFinalRow) {
    struct Case {
        const char *name;
        bool overwrite;
        int left; // Left presses after typing
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"at the end", false, 0, {"A", "BCD", ""}},
        {"inside", false, 2, {"A", "B", ""}},
        {"overwrite mode", true, 1, {"A", "BC", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession session;
        session.Open("A\n");
        Shown(session);
        session.Key(VK_DOWN);
        if (c.overwrite)
            session.Key(VK_INSERT);
        session.Type("BCD");
        for (int i = 0; i < c.left; ++i)
            session.Key(VK_LEFT);
        session.Key(VK_RETURN, false, true);
        EXPECT_EQ(session.StoreRows(), c.rows);
        EXPECT_EQ(Store.LastRow, 2);
        session.Key(VK_DOWN); // the caret can move on below the text
        EXPECT_EQ(View.CurrentRow, 2);
        session.ExpectNoSurprises();
    }
}

TEST_F(KeyboardEditing, BackspaceDeletesLeftOfTheCaretAndJoinsAtColumnZero) {
    Open("G01X\nY2\n");
    MoveRight(2);
    ed.Key(VK_BACK);
    EXPECT_EQ(ed.ScreenRow(0), "G1X");
    Caret(1, 0);
    ed.Key(VK_DOWN);
    ed.Key(VK_HOME);
    ed.Key(VK_BACK);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"G1XY2", ""}));
    EXPECT_EQ(ed.ScreenRow(0), "G1XY2");
    EXPECT_EQ(ed.ScreenRow(1), "");
    Caret(3, 0);
    ed.Key(VK_HOME);
    ed.Key(VK_BACK); // row 0, column 0: nothing
    EXPECT_EQ(ed.StoreRow(0), "G1XY2");
    Caret(0, 0);
}

TEST_F(KeyboardEditing, BackspaceOnePastTheEndJoinsTheNextRow) {
    Open("AB\nCD\n");
    MoveRight(3);
    ed.Key(VK_BACK);
    EXPECT_EQ(ed.StoreRow(0), "ABCD");
    Caret(2, 0);
}

TEST_F(KeyboardEditing, RefusedJoinOnlyMovesTheCaretToTheEndOfThePreviousRow) {
    std::string first(130, 'A'), second(121, 'B');
    Open(first + "\n" + second + "\n");
    ed.Key(VK_DOWN);
    ed.Key(VK_BACK);
    EXPECT_EQ(ed.StoreRow(0), first);
    EXPECT_EQ(ed.StoreRow(1), second);
    EXPECT_EQ(View.CurrentRow, 0);
    EXPECT_EQ(View.CaretColumn, 130);
    // One character less and they fit.
    ed.Key(VK_DOWN);
    ed.Key(VK_END);
    ed.Key(VK_BACK);
    ed.Key(VK_HOME);
    ed.Key(VK_BACK);
    EXPECT_EQ(ed.StoreRow(0), first + second.substr(1));
}

TEST_F(KeyboardEditing, TabTypesBlanksToTheNextMultipleOfFive) {
    Open("ABCDEFG\n");
    MoveRight(7);
    ed.Key(VK_TAB);
    Caret(10, 0);
    ed.Key(VK_TAB);
    Caret(15, 0);
    ed.Type("X");
    ed.Key(VK_DOWN);
    EXPECT_EQ(ed.StoreRow(0), "ABCDEFG        X");
    ed.Key(VK_UP);
    ed.Key(VK_HOME);
    ed.Key(VK_TAB); // inserted before the text
    EXPECT_EQ(ed.ScreenRow(0), "     ABCDEFG        X");
}

TEST_F(KeyboardEditing, TabStopsAtTheRowLimit) {
    Open(std::string(248, 'A') + "\n");
    ed.Key(VK_END);
    ed.Key(VK_TAB);
    EXPECT_EQ(View.CaretColumn, 250);
    ed.Key(VK_DOWN);
    EXPECT_EQ(ed.StoreRow(0).size(), 250u);
}

TEST_F(KeyboardEditing, DeleteRemovesTheCharacterJoinsAtTheEndAndDoesNothingPastIt) {
    Open("G01X\nY2\n");
    MoveRight(1);
    ed.Key(VK_DELETE);
    EXPECT_EQ(ed.ScreenRow(0), "G1X");
    EXPECT_EQ(ed.TextColorAt(3, 0), kBlack);
    ed.Key(VK_END);
    ed.Key(VK_DELETE);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"G1XY2", ""}));
    EXPECT_EQ(ed.ScreenRow(1), "");
    Caret(3, 0);
}

TEST_F(KeyboardEditing, DeletePastTheEndChangesNothingAndLeavesTheFileUnmodified) {
    Open("G01\nY2\n");
    MoveRight(6);
    ed.Key(VK_DELETE);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"G01", "Y2", ""}));
    EXPECT_EQ(Store.Modified, 0);
    Caret(6, 0);
}

TEST_F(KeyboardEditing, EscapeClearsTheBlockAndKeepsThePendingRow) {
    Open("ABCDEF\n");
    ed.Type("X");
    ed.Key(VK_RIGHT, true);
    ed.Key(VK_ESCAPE);
    EXPECT_EQ(View.BlockMarking, 0);
    EXPECT_EQ(View.BlockStart.Row, -1);
    EXPECT_FALSE(Inverse(1, 0));
    EXPECT_TRUE(ed.ui.CaretVisible());
    EXPECT_EQ(ed.StoreRow(0), "XABCDEF");
}

TEST_F(KeyboardEditing, TypingOverAMarkedBlockReplacesIt) {
    Open("ABCDEF\n");
    MoveRight(1);
    ed.Key(VK_RIGHT, true);
    ed.Key(VK_RIGHT, true);
    ed.Type("x");
    EXPECT_EQ(ed.ScreenRow(0), "AxDEF");
    EXPECT_EQ(View.BlockStart.Row, -1);
}

TEST_F(KeyboardEditing, NcModeInsertsAtTheStoredCharacterUnderTheCaret) {
    Open("G01X1.0\n");
    ed.Key(VkFunction(7));
    EXPECT_EQ(ed.ScreenRow(0), "G01  X1.0");
    MoveRight(5);
    ed.Type("Y2");
    EXPECT_EQ(ed.ScreenRow(0), "G01  Y2   X1.0");
    Caret(7, 0);
    ed.Key(VK_DOWN);
    EXPECT_EQ(ed.StoreRow(0), "G01Y2X1.0");
    ed.Key(VK_UP);
    ed.Key(VK_END);
    Caret(14, 0);
    ed.Key(VK_BACK);
    EXPECT_EQ(ed.ScreenRow(0), "G01  Y2   X1.");
    ed.Key(VK_DOWN);
    EXPECT_EQ(ed.StoreRow(0), "G01Y2X1.");
}

TEST_F(KeyboardEditing, RowsTooLongToLoadWholeRefuseTextEditsWithABeep) {
    std::string longRow(300, 'L');
    Open("A\n" + longRow + "\nB\n");
    ed.Key(VK_DOWN);
    int beeps = ed.ui.Beeps();
    ed.Type("X");
    ed.Key(VK_DELETE);
    ed.Key(VK_END);
    ed.Key(VK_BACK);
    EXPECT_EQ(ed.ui.Beeps(), beeps + 3);
    ed.Key(VK_DOWN);
    EXPECT_EQ(ed.StoreRowType(1), 'O');
    EXPECT_EQ(ed.StoreRows().size(), 4u);
    // The tail of the row is still in the file when it is saved.
    ed.Command(IDM_SAVE);
    EXPECT_EQ(EditorSession::ReadFile(Store.CurrentFile), "A\n" + longRow + "\nB\n");
}

TEST_F(KeyboardEditing, ViewOnlyModeIgnoresCharactersButMovesTheCaret) {
    std::string path = ed.WriteFile("part.nc", "G01X1\nN2\n");
    ed.Start({"V", path});
    Shown(ed);
    ed.Type("ZZ");
    ed.Key(VK_DELETE);
    ed.Key(VK_RETURN);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"G01X1", "N2", ""}));
    EXPECT_EQ(Store.Modified, 0);
    ed.Key(VK_DOWN);
    MoveRight(2);
    Caret(2, 1);
    ed.MouseDown(4, 0);
    ed.MouseUp(4, 0);
    Caret(4, 0);
}

} // namespace
} // namespace vantor

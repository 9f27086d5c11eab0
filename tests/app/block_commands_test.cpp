// Cut, Copy, Paste, Delete and Backspace of marked blocks of rows and of text within a row.
#include "app/block_commands.h"
#include "app/main_window.h"
#include "store/block_buffer.h"
#include "tests/store/store_fixture.h"
#include "tests/support/editor_fixture.h"
#include "view/view.h"
#include "view/view_internal.h"

namespace vantor {
namespace {

std::string Rows(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "N" + std::to_string((i + 1) * 10) + " X" + std::to_string(i) + "\n";
    return text;
}

class BlockCommandsTest : public EditorTest {
  protected:
    // Marks rows first..last as a drag or Shift+Down would, with the caret on `first`.
    void MarkRows(RowIndex first, RowIndex last) {
        MutableView.CurrentRow = first;
        MutableView.CaretScreenRow = static_cast<std::int16_t>(first);
        MutableView.CaretColumn = 0;
        MutableView.BlockStart = {0, static_cast<std::int16_t>(first), first};
        MutableView.BlockEnd = {0, static_cast<std::int16_t>(last), last};
        MutableView.BlockMarking = 1;
        UpdateMenuState(kMainWindow);
    }
    // Marks columns [from, to) of a row.
    void MarkInRow(RowIndex row, int from, int to) {
        MutableView.CurrentRow = row;
        MutableView.CaretScreenRow = static_cast<std::int16_t>(row);
        MutableView.CaretColumn = static_cast<std::int16_t>(to);
        MutableView.BlockStart = {static_cast<std::int16_t>(from), static_cast<std::int16_t>(row),
                                  row};
        MutableView.BlockEnd = {static_cast<std::int16_t>(to), -1, -1};
        MutableView.BlockMarking = 1;
        UpdateMenuState(kMainWindow);
    }
    // The caret put somewhere else, as a click does: the marking ends.
    void CaretAt(RowIndex row, int column) {
        ClearBlock();
        MutableView.CurrentRow = row;
        MutableView.CaretScreenRow = static_cast<std::int16_t>(row);
        MutableView.CaretColumn = static_cast<std::int16_t>(column);
    }
};

TEST_F(BlockCommandsTest, CutRowsThenPasteTwice) {
    ed.Open(Rows(12));
    std::vector<std::string> before = ed.StoreRows();
    MarkRows(5, 9);
    ed.Key('X', false, true);
    EXPECT_EQ(Store.LastRow, 12 - 5);
    EXPECT_EQ(ed.StoreRow(5), before[10]);
    EXPECT_EQ(View.CurrentRow, 5);
    EXPECT_EQ(View.BlockStart.Row, -1);
    EXPECT_EQ(Store.Modified, 1);

    CaretAt(0, 0);
    ed.Command(IDM_PASTE);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(Store.LastRow, 12 + 5);
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(ed.StoreRow(copy * 5 + i), before[5 + i]);
            EXPECT_EQ(ed.StoreRowType(copy * 5 + i), 'C');
        }
    EXPECT_EQ(ed.StoreRow(10), before[0]);
}

TEST_F(BlockCommandsTest, APasteWhoseRowsCannotBeMadeChangesNoRow) {
    ed.Open(Rows(12));
    std::vector<std::string> before = ed.StoreRows();
    MarkRows(2, 3);
    ed.Command(IDM_COPY);
    CaretAt(6, 0);
    FaultyIo faulty;
    faulty.failNewFileNumber = 1; // the new segment file of the inserted rows
    SetFileIo(&faulty);
    ed.ui.ExpectMessageBox(IDOK, "could not be written");
    ed.Command(IDM_PASTE);
    SetFileIo(nullptr);
    EXPECT_EQ(ed.StoreRows(), before);
}

// The cut file cannot be written (or the rows' entries read): Cut leaves the rows where they
// are, and neither it nor a Copy leaves anything to paste.
TEST_F(BlockCommandsTest, ACutThatCannotKeepItsRowsRemovesNoRow) {
    ed.Open(Rows(12));
    std::vector<std::string> before = ed.StoreRows();
    FaultyIo faulty;
    faulty.failWritesTo = [](const std::string &path) {
        return path.find("CUT.INX") != std::string::npos;
    };
    SetFileIo(&faulty);
    ed.ui.ExpectMessageBox(IDOK, "could not be written"); // said once for the work files
    for (int command : {IDM_CUT, IDM_COPY}) {
        MarkRows(2, 4);
        ed.Command(command);
        EXPECT_EQ(ed.StoreRows(), before);
        EXPECT_FALSE(BlockBufferHasMarks());
        CaretAt(8, 0);
        ed.Command(IDM_PASTE);
        EXPECT_EQ(ed.StoreRows(), before);
    }
    SetFileIo(nullptr);
}

TEST_F(BlockCommandsTest, DeleteAfterCutStillPastesTheCutRows) {
    ed.Open(Rows(10));
    std::vector<std::string> before = ed.StoreRows();
    MarkRows(1, 2);
    ed.Command(IDM_CUT);
    MarkRows(0, 0);
    ed.Command(IDM_DELETE);
    EXPECT_EQ(ed.StoreRow(0), before[3]);
    CaretAt(0, 0);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRow(0), before[1]);
    EXPECT_EQ(ed.StoreRow(1), before[2]);
    EXPECT_EQ(ed.StoreRow(2), before[3]);
}

TEST_F(BlockCommandsTest, CopyAfterCutPastesTheCopy) {
    ed.Open(Rows(6));
    std::vector<std::string> before = ed.StoreRows();
    MarkRows(0, 0);
    ed.Command(IDM_CUT);
    MarkRows(2, 3);
    ed.Command(IDM_COPY);
    EXPECT_EQ(Store.LastRow, 5); // copy changes nothing
    CaretAt(0, 0);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRow(0), before[3]);
    EXPECT_EQ(ed.StoreRow(1), before[4]);
}

TEST_F(BlockCommandsTest, CopyInsideARowPastesTheCharactersAsTheyWereCopied) {
    ed.Open("N10 G01 X1.5\nN20 Y2.\n");
    MarkInRow(0, 8, 12); // "X1.5"
    ed.Command(IDM_COPY);
    // Change the copied row, then paste: the pasted characters are those that were copied.
    ed.Key(VK_END);
    for (int i = 0; i < 4; ++i)
        ed.Key(VK_LEFT);
    ed.Type("Z");
    ed.Key(VK_DOWN); // leaves row 0, writing it back
    ed.Key(VK_HOME);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRow(0), "N10 G01 ZX1.5");
    EXPECT_EQ(ed.StoreRow(1), "X1.5N20 Y2.");
}

TEST_F(BlockCommandsTest, CutInsideARowAndPasteElsewhere) {
    ed.Open("N10 G01 X1.5\nN20 Y2.\n");
    MarkInRow(0, 4, 8); // "G01 "
    ed.Command(IDM_CUT);
    EXPECT_EQ(ed.StoreRow(0), "N10 X1.5");
    EXPECT_EQ(View.CaretColumn, 4);
    CaretAt(1, 4);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRow(1), "N20 G01 Y2.");
}

TEST_F(BlockCommandsTest, PasteInsideARowStopsAt256) {
    std::string longRow(250, 'A');
    ed.Open(longRow + "\nBCDEFG\n");
    MarkInRow(1, 0, 5); // "BCDEF"
    ed.Command(IDM_COPY);
    CaretAt(0, 0);
    ed.Command(IDM_PASTE); // 250 + 5 = 255: accepted
    EXPECT_EQ(ed.StoreRow(0), "BCDEF" + longRow);
    int beeps = ed.ui.Beeps();
    MarkInRow(1, 0, 1); // one more character would make 256
    ed.Command(IDM_COPY);
    CaretAt(0, 0);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRow(0), "BCDEF" + longRow);
    EXPECT_GT(ed.ui.Beeps(), beeps);
}

// Text inside a row longer than 254 characters cannot be cut (only its start is shown):
// the refused Cut beeps and leaves the block buffer as it was, so Paste still inserts what
// was copied before.
TEST_F(BlockCommandsTest, RefusedCutInsideAnOverlongRowKeepsTheBlockBuffer) {
    std::string longRow(300, 'L');
    std::string path = ed.Open("ABCDEF\n" + longRow + "\nXY\n");
    MarkInRow(0, 0, 2); // "AB"
    ed.Command(IDM_COPY);
    int beeps = ed.ui.Beeps();
    MarkInRow(1, 0, 2);
    ed.Key('X', false, true);
    EXPECT_GT(ed.ui.Beeps(), beeps);
    EXPECT_EQ(Store.Modified, 0);
    CaretAt(2, 0);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRow(2), "ABXY");
    ed.Key('S', false, true);
    EXPECT_EQ(EditorSession::ReadFile(path), "ABCDEF\n" + longRow + "\nABXY\n");
}

TEST_F(BlockCommandsTest, TypingOverAMarkedBlockReplacesIt) {
    ed.Open("N10 G01 X1.5\n");
    MarkInRow(0, 8, 12);
    ed.Type("Y");
    EXPECT_EQ(ed.StoreRow(0), "N10 G01 Y");
    EXPECT_EQ(View.BlockStart.Row, -1);
}

TEST_F(BlockCommandsTest, BackspaceAndDeleteWithABlock) {
    ed.Open(Rows(5));
    std::vector<std::string> before = ed.StoreRows();
    MarkRows(1, 2);
    ed.Key(VK_BACK);
    EXPECT_EQ(Store.LastRow, 3);
    EXPECT_EQ(ed.StoreRow(1), before[3]);
    MarkInRow(0, 0, 4); // "N10 "
    ed.Key(VK_DELETE);
    EXPECT_EQ(ed.StoreRow(0), "X0");
    // Without a block Backspace deletes the character left of the caret.
    CaretAt(0, 1);
    ed.Key(VK_BACK);
    EXPECT_EQ(ed.StoreRow(0), "0");
}

TEST_F(BlockCommandsTest, CutInNcModeUsesTheStoredCharacters) {
    ed.Open("N10G01X1.5\n");
    ed.Key(VkFunction(7)); // shown as "N10  G01  X1.5"
    ASSERT_EQ(ed.ScreenRow(0), "N10  G01  X1.5");
    MarkInRow(0, 5, 10); // the layout columns of "G01  "
    ed.Command(IDM_CUT);
    EXPECT_EQ(ed.StoreRow(0), "N10X1.5");
    CaretAt(0, 0);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRow(0), "G01N10X1.5");
}

// Copy and paste of characters inside a row take exactly the marked characters, whether NC
// Mode is on when copying, when pasting, or both.
TEST_F(BlockCommandsTest, CopyInsideARowWithNcModePastesTheMarkedCharacters) {
    struct Case {
        bool ncCopy, ncPaste;
        int from, to; // marked columns: layout columns in NC Mode, else characters
    };
    const Case cases[] = {
        {true, true, 5, 10}, // "G01  " in the layout "N10  G01  X1.5"
        {true, false, 5, 10},
        {false, true, 3, 6}, // "G01" of "N10G01X1.5"
        {true, true, 5, 8},  // the end mark in the gap after "G01"
    };
    for (const Case &c : cases) {
        EditorSession s;
        s.Open("N10G01X1.5\nN20\n");
        if (c.ncCopy)
            s.Key(VkFunction(7));
        MarkInRow(0, c.from, c.to);
        s.Command(IDM_COPY);
        if (c.ncPaste != c.ncCopy)
            s.Key(VkFunction(7));
        CaretAt(1, 0);
        s.Command(IDM_PASTE);
        EXPECT_EQ(s.StoreRow(1), "G01N20") << c.ncCopy << c.ncPaste << " " << c.from << "-" << c.to;
        EXPECT_EQ(s.StoreRow(0), "N10G01X1.5");
        s.ExpectNoSurprises();
    }
}

TEST_F(BlockCommandsTest, CutRowsInNcModeKeepsEveryRow) {
    ed.Open(Rows(4));
    std::vector<std::string> before = ed.StoreRows();
    ed.Key(VkFunction(7));
    MarkRows(1, 1);
    ed.Command(IDM_CUT);
    CaretAt(2, 0);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRows(),
              (std::vector<std::string>{before[0], before[2], before[1], before[3], before[4]}));
}

TEST_F(BlockCommandsTest, CutOfRowsMarkedWithShiftDown) {
    ed.Open(Rows(6));
    std::vector<std::string> before = ed.StoreRows();
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN, true);
    ed.Key(VK_DOWN, true);
    ed.Key('X', false, true);
    EXPECT_EQ(ed.StoreRow(1), before[3]);
    EXPECT_EQ(Store.LastRow, 4);
}

TEST_F(BlockCommandsTest, RowsCutBeforeASaveAreNotPastedAsOtherText) {
    std::string path = ed.Open(Rows(4));
    MarkRows(0, 0);
    ed.Command(IDM_CUT);
    ed.Key('S', false, true);
    // The cut entries pointed into the file as it was before the save.
    CaretAt(0, 0);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"N20 X1", "N30 X2", "N40 X3", ""}));
    (void)path;
}

} // namespace
} // namespace vantor

namespace vantor {
namespace {

// A block being marked whose rows are gone (removed by direct store calls) marks nothing: a
// key acts as without it, once, and the marks go.
TEST_F(BlockCommandsTest, AKeyOverAMarkedBlockWhoseRowsAreGoneActsAsWithoutIt) {
    ed.Open(Rows(6));
    MarkRows(4, 5);
    ASSERT_TRUE(DeleteRows(2, 5));
    MutableView.CurrentRow = 0;
    MutableView.CaretScreenRow = 0;
    ed.Key(VK_DELETE);
    EXPECT_EQ(ed.StoreRow(0), "10 X0");
    EXPECT_EQ(View.BlockMarking, 0);
    ed.Type("N");
    EXPECT_EQ(ed.StoreRow(0), "N10 X0");
}

} // namespace
} // namespace vantor

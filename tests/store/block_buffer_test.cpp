// Cut, copy and paste of rows through the cut file, and of text within a row.
#include "store/store_internal.h"
#include "tests/store/store_fixture.h"
#include "view/view_internal.h"

namespace vantor {
namespace {

std::string Numbered(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "R" + std::to_string(i) + "\n";
    return text;
}

TEST_F(StoreTest, CutRowsPasteTwiceAfterTheyWereDeleted) {
    LoadText(Numbered(20));
    SetRow(7, "R7 changed");
    CopyRowsToCutFile(5, 5);
    DeleteRows(5, 5);
    EXPECT_EQ(Row(5), "R10");
    for (int paste = 0; paste < 2; ++paste) {
        InsertBlankRows(0, 5);
        PasteRowsFromCutFile(0, 5, 9);
    }
    std::vector<std::string> rows = Rows();
    const std::vector<std::string> block = {"R5", "R6", "R7 changed", "R8", "R9"};
    for (int copy = 0; copy < 2; ++copy)
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(rows[static_cast<size_t>(copy * 5 + i)], block[static_cast<size_t>(i)]);
            EXPECT_EQ(ReadRowText(copy * 5 + i).Type, 'C');
        }
    EXPECT_EQ(rows[10], "R0");
    EXPECT_EQ(Store.LastRow, 20 - 5 + 10);
}

TEST_F(StoreTest, PasteRowsAcrossSegmentsKeepsEveryRow) {
    std::string path = LoadText(Numbered(12000));
    CopyRowsToCutFile(1000, 7000);
    InsertBlankRows(11000, 7000);
    PasteRowsFromCutFile(11000, 1000, 7999);
    EXPECT_EQ(Store.LastRow, 19000);
    EXPECT_EQ(Row(10999), "R10999");
    EXPECT_EQ(Row(11000), "R1000");
    EXPECT_EQ(Row(17999), "R7999");
    EXPECT_EQ(Row(18000), "R11000");
    ASSERT_EQ(SaveFile(), Status::Ok());
    std::string expected = Numbered(11000);
    for (int i = 1000; i < 8000; ++i)
        expected += "R" + std::to_string(i) + "\n";
    for (int i = 11000; i < 12000; ++i)
        expected += "R" + std::to_string(i) + "\n";
    EXPECT_TRUE(ReadFile(path) == expected);
}

TEST_F(StoreTest, CutTextInRowAndPasteElsewhere) {
    LoadText("G01 X10 Y20\nG00\n");
    MutableBlockBuffer.CutMarks.Start = {4, 0, 0};
    MutableBlockBuffer.CutMarks.End = {8, -1, -1};
    CutTextInRow(0);
    EXPECT_EQ(std::string(BlockBuffer.CutText), "X10 ");
    EXPECT_EQ(Row(0), "G01 Y20");
    EXPECT_EQ(Store.Modified, 1);
    MutableView.CaretColumn = 3;
    EXPECT_TRUE(PasteCutText(1));
    EXPECT_EQ(Row(1), "G00X10 ");
}

TEST_F(StoreTest, CopiedTextIsTakenAtTheMomentOfCopying) {
    LoadText("ABCDEF\nxy\n");
    MutableBlockBuffer.CopyMarks.Start = {1, 0, 0};
    MutableBlockBuffer.CopyMarks.End = {3, -1, -1};
    CopyTextInRow(0);
    EXPECT_EQ(std::string(BlockBuffer.CopyText), "BC");
    EXPECT_EQ(Row(0), "ABCDEF");
    SetRow(0, "A12DEF");
    MutableView.CaretColumn = 1;
    EXPECT_TRUE(PasteCopiedText(1));
    EXPECT_EQ(Row(1), "xBCy");
}

TEST_F(StoreTest, DeleteTextInRowRemovesBlockColumns) {
    LoadText("G01 X10 Y20\n");
    MutableView.BlockStart = {3, 0, 0};
    MutableView.BlockEnd = {7, -1, -1};
    DeleteTextInRow(0);
    EXPECT_EQ(Row(0), "G01 Y20");
    EXPECT_EQ(Store.Modified, 1);
}

struct PasteLimitCase {
    int rowLength, textLength;
    bool accepted;
};

class PasteLimit : public StoreTest, public ::testing::WithParamInterface<PasteLimitCase> {};

TEST_P(PasteLimit, RowMayNotReach256) {
    const PasteLimitCase &c = GetParam();
    std::string row(static_cast<size_t>(c.rowLength), 'r');
    LoadText(row + "\n");
    std::string text(static_cast<size_t>(c.textLength), 't');
    std::memcpy(MutableBlockBuffer.CutText, text.c_str(), text.size() + 1);
    MutableView.CaretColumn = 0;
    int beeps = ui.Beeps();
    EXPECT_EQ(PasteCutText(0), c.accepted);
    EXPECT_EQ(Row(0), c.accepted ? text + row : row);
    EXPECT_EQ(ui.Beeps() - beeps, c.accepted ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PasteLimit,
                         ::testing::Values(PasteLimitCase{200, 55, true},
                                           PasteLimitCase{200, 56, false},
                                           PasteLimitCase{254, 1, true},
                                           PasteLimitCase{254, 2, false},
                                           PasteLimitCase{0, 255, true}));

TEST_F(StoreTest, TextEditsOfOverlongRowAreRefused) {
    std::string longRow(300, 'L');
    std::string path = LoadText("A\n" + longRow + "\n");
    std::strcpy(MutableBlockBuffer.CutText, "Z");
    MutableView.CaretColumn = 0;
    EXPECT_FALSE(PasteCutText(1));
    MutableView.BlockStart = {0, 0, 1};
    MutableView.BlockEnd = {5, -1, -1};
    DeleteTextInRow(1);
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(ReadFile(path), "A\n" + longRow + "\n");
}

TEST_F(StoreTest, ClearMarks) {
    MutableBlockBuffer.CutMarks.Start = {1, 1, 1};
    MutableBlockBuffer.CopyMarks.Start = {1, 1, 1};
    MutableView.BlockMarking = 1;
    ClearCutMarks();
    EXPECT_FALSE(BlockBuffer.CutMarks.IsSet());
    ClearCopyMarks();
    EXPECT_FALSE(BlockBuffer.CopyMarks.IsSet());
    EXPECT_EQ(View.BlockMarking, 0);
}

} // namespace
} // namespace vantor

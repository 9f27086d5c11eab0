// Row operations: insert, delete (within and across segments), split, join, the final row
// and the pending row.
#include "tests/store/store_fixture.h"

#include "store/store_internal.h"

#include <algorithm>
#include <filesystem>

namespace vantor {
namespace {

std::string Numbered(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "L" + std::to_string(i) + "\n";
    return text;
}

struct DeleteCase {
    const char *name;
    RowIndex row, count;
};

class DeleteAcrossSegments : public StoreTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteAcrossSegments, RemainingRowsKeepTheirText) {
    const DeleteCase &c = GetParam();
    const int lines = 12345;
    std::string path = LoadText(Numbered(lines));
    DeleteRows(c.row, c.count);
    EXPECT_EQ(Store.LastRow, lines - c.count);
    std::string expected;
    for (int i = 0; i < lines; ++i) {
        if (i >= c.row && i < c.row + c.count)
            continue;
        expected += "L" + std::to_string(i) + "\n";
    }
    RowIndex r = 0;
    for (int i = 0; i < lines; ++i) {
        if (i >= c.row && i < c.row + c.count)
            continue;
        ASSERT_EQ(Row(r), "L" + std::to_string(i)) << "row " << r;
        if (r == c.row - 1)
            EXPECT_EQ(ReadRowText(r).Type, 'C') << "the row before the range shows as changed";
        else
            EXPECT_EQ(ReadRowText(r).Type, 'O') << "row " << r;
        ++r;
    }
    EXPECT_EQ(Row(r), "");
    EXPECT_EQ(r, Store.LastRow);
    for (int k = 1; k < Store.SegmentCount; ++k)
        EXPECT_LT(Store.Segments[k - 1].FirstRow, Store.Segments[k].FirstRow);
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_TRUE(ReadFile(path) == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, DeleteAcrossSegments,
    ::testing::Values(DeleteCase{"InsideOne", 10, 20}, DeleteCase{"AcrossTwo", 4990, 20},
                      DeleteCase{"MoreThanASegment", 3000, 6000},
                      DeleteCase{"FromSegmentStart", 5000, 6000},
                      DeleteCase{"WholeSegment", 5000, 5000}, DeleteCase{"FromRowZero", 0, 7000},
                      DeleteCase{"ToTheEnd", 2000, 10345}, DeleteCase{"AllButOne", 1, 12344}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreTest, InsertAndDeleteInTheMiddleOfManySegments) {
    LoadText(Numbered(30000));
    InsertBlankRows(12500, 3);
    EXPECT_EQ(Store.LastRow, 30003);
    EXPECT_EQ(Row(12499), "L12499");
    EXPECT_EQ(Row(12500), "");
    EXPECT_EQ(ReadRowText(12500).Type, 'B');
    EXPECT_EQ(Row(12503), "L12500");
    EXPECT_EQ(Row(30002), "L29999");
    DeleteRows(12500, 3);
    EXPECT_EQ(Row(12500), "L12500");
    EXPECT_EQ(Store.LastRow, 30000);
}

TEST_F(StoreTest, LargeInsertSplitsIntoSegmentsOfBoundedSize) {
    std::string path = LoadText(Numbered(10));
    InsertBlankRows(5, 23456);
    EXPECT_EQ(Store.LastRow, 10 + 23456);
    for (int k = 0; k < Store.SegmentCount; ++k) {
        EXPECT_LE(store_detail::SegmentRows(k), kMaxSegmentRows);
        EXPECT_GT(store_detail::SegmentRows(k), 0);
    }
    EXPECT_EQ(Row(4), "L4");
    EXPECT_EQ(Row(5), "");
    EXPECT_EQ(Row(5 + 23456), "L5");
    EXPECT_EQ(Row(9 + 23456), "L9");
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(std::filesystem::file_size(path), Numbered(10).size() + 23456);
}

TEST_F(StoreTest, ManySingleInsertsInOneSegmentSplitIt) {
    LoadText(Numbered(100));
    for (int i = 0; i < kMaxSegmentRows; ++i)
        InsertBlankRows(50, 1);
    EXPECT_GT(Store.SegmentCount, 1);
    EXPECT_EQ(Row(49), "L49");
    EXPECT_EQ(Row(50 + kMaxSegmentRows), "L50");
    EXPECT_EQ(Row(99 + kMaxSegmentRows), "L99");
}

struct JoinCase {
    int first, second;
    bool joined;
};

class JoinLimit : public StoreTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(JoinLimit, JoinsBelow251) {
    const JoinCase &c = GetParam();
    std::string a(static_cast<size_t>(c.first), 'a'), b(static_cast<size_t>(c.second), 'b');
    LoadText(a + "\n" + b + "\nC\n");
    EXPECT_EQ(JoinRows(0), c.joined);
    EXPECT_EQ(Row(0), c.joined ? a + b : a);
    if (c.joined)
        EXPECT_EQ(Rows(), (std::vector<std::string>{a + b, "C", ""}));
    else
        EXPECT_EQ(Rows(), (std::vector<std::string>{a, b, "C", ""}));
    EXPECT_EQ(Store.Modified, c.joined ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Sums, JoinLimit,
                         ::testing::Values(JoinCase{130, 121, false}, JoinCase{130, 120, true},
                                           JoinCase{0, 250, true}, JoinCase{251, 0, false},
                                           JoinCase{1, 1, true}));

TEST_F(StoreTest, JoinAtFinalRowsKeepsAnEmptyFinalRow) {
    LoadText("A\nB\n");
    EXPECT_TRUE(JoinRows(1)); // B and the empty final row
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "B", ""}));
    EXPECT_FALSE(JoinRows(2));
}

struct SplitCase {
    const char *name;
    int column;
    std::vector<std::string> rows;
};

class Split : public StoreTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(Split, BreaksRowAtColumn) {
    LoadText("G01X5\nB\n");
    SplitRow(0, GetParam().column);
    EXPECT_EQ(Rows(), GetParam().rows);
    EXPECT_EQ(Store.Modified, 1);
}

INSTANTIATE_TEST_SUITE_P(Columns, Split,
                         ::testing::Values(SplitCase{"AtZeroBlankAbove", 0, {"", "G01X5", "B", ""}},
                                           SplitCase{"Inside", 3, {"G01", "X5", "B", ""}},
                                           SplitCase{"AtEndBlankBelow", 5, {"G01X5", "", "B", ""}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreTest, PendingFinalRowIsSplitBeforeACommand) {
    LoadText("A\n");
    TypePendingRow(1, "M30");
    WritePendingRow(true);
    EXPECT_EQ(Store.PendingRow, -1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "M30", ""}));
}

TEST_F(StoreTest, PendingRowIsWrittenWhenCaretLeaves) {
    LoadText("A\nB\n");
    TypePendingRow(0, "AX");
    WritePendingRow(false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"AX", "B", ""}));
    TypePendingRow(2, "T");
    WritePendingRow(false); // leaving the final row by the caret: no split yet
    EXPECT_EQ(Rows(), (std::vector<std::string>{"AX", "B", "T"}));
}

TEST_F(StoreTest, RowWrittenTwiceIsTwiceInChangeFile) {
    LoadText("A\nB\n");
    SetRow(0, "first");
    SetRow(0, "second");
    ASSERT_TRUE(store_detail::FlushStoreBuffers()); // records are buffered until then
    EXPECT_EQ(ReadFile(Store.ChangeFilePath), "first\nsecond\n");
    EXPECT_EQ(Row(0), "second");
    EXPECT_EQ(ReadRowText(0).Type, 'C');
}

TEST_F(StoreTest, ReadBeyondLastRowIsEmpty) {
    LoadText("A\n");
    EXPECT_EQ(Row(5), "");
    EXPECT_EQ(Row(-1), "");
}

TEST_F(StoreTest, LineEndedTellsTheUnendedLastLine) {
    LoadText("A\nB");
    EXPECT_TRUE(ReadRowText(0).LineEnded);
    EXPECT_FALSE(ReadRowText(1).LineEnded);
    EXPECT_TRUE(ReadRowText(2).LineEnded);
}

TEST_F(StoreTest, EnsureFinalRowAddsRowOnlyWhenNeeded) {
    LoadText("A\n");
    EnsureFinalRow(false);
    EXPECT_EQ(Store.LastRow, 1);
    EnsureFinalRow(true);
    EXPECT_EQ(Store.LastRow, 2);
    SetRow(2, "X");
    EnsureFinalRow(false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "", "X", ""}));
}

TEST_F(StoreTest, OnlyChangedSegmentsGetFiles) {
    LoadText(Numbered(20000));
    std::vector<std::string> loaded = WorkFileNames();
    for (RowIndex r : {19999, 3, 12000, 7000}) {
        ReadRowText(r);
        SetRow(r, "changed");
    }
    InsertBlankRows(15000, 3);
    std::vector<std::string> expected = loaded;
    int withFiles = 0;
    for (const Segment &s : Store.Segments) {
        EXPECT_EQ(s.InFile, s.Name.empty());
        if (!s.InFile)
            ++withFiles, expected.push_back(s.Name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(withFiles, 4); // the final row's segment is still a stretch of the file
    EXPECT_EQ(WorkFileNames(), expected);
    EXPECT_EQ(Row(7000), "changed");
    EXPECT_EQ(Row(15003), "L15000");
    EXPECT_EQ(LocateRow(7000).Segment, 1);
    EXPECT_EQ(LocateRow(7001).Segment, 1);
    EXPECT_EQ(LocateRow(7001).Offset, (7001 - 5000) * 8);
}

} // namespace
} // namespace vantor

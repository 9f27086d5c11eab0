// A row the user did not edit keeps the bytes of its line end, also when deleting the rows
// after it makes it a changed row: CR LF, LF and NUL separators of a mixed file survive.
#include "tests/store/store_fixture.h"
#include "tests/support/editor_fixture.h"

#include "app/main_window.h"
#include "store/store_internal.h"

namespace vantor {
namespace {

using namespace std::string_literals;

struct KeptCase {
    const char *name;
    std::string content;
    std::function<void()> edit;
    std::string saved;
};

void PrintTo(const KeptCase &c, std::ostream *os) { *os << c.name; }

class KeptLineEnd : public StoreTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptLineEnd, SavesTheUntouchedRowsWithTheirOwnBytes) {
    std::string path = LoadText(GetParam().content);
    GetParam().edit();
    MutableStore.Modified = 1;
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_TRUE(ReadFile(path) == GetParam().saved)
        << "saved:\n"
        << ::testing::PrintToString(ReadFile(path)) << "\nwanted:\n"
        << ::testing::PrintToString(GetParam().saved);
}

// An LF file (no CR in its first 2000 bytes) with one CR LF row after that.
std::string LfFileWithOneCrLfRow() {
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "N" + std::to_string(i) + " X1.0\n";
    return text + "N9000 Y2\r\nN9010 Z3\nN9020 X4\n";
}

// 12000 rows, the last of the first segment ending in CR LF in an LF file.
std::string SegmentsWithACrLfRowAtTheBorder() {
    std::string text;
    for (int i = 0; i < 12000; ++i)
        text += "N" + std::to_string(i) + (i == 4999 ? " END\r\n" : " X\n");
    return text;
}

// A row longer than a row of the editor, for the split of an overlong row.
std::string LongRow() {
    std::string row = "N20";
    for (int i = 0; row.size() < 600; ++i)
        row += " X" + std::to_string(i);
    return row;
}

std::string Without(std::string text, const std::string &part) {
    return text.erase(text.find(part), part.size());
}

INSTANTIATE_TEST_SUITE_P(
    Deletes, KeptLineEnd,
    ::testing::Values(
        KeptCase{"MixedCrLfAndLf", "N10 X1\r\nN20 Y2\nN30 Z3\r\nN40 X4\n", [] { DeleteRows(2, 1); },
                 "N10 X1\r\nN20 Y2\nN40 X4\n"},
        KeptCase{"NulSeparator", "N10 X1\r\nN20 Y2\0N30 Z3\r\nN40 X4\n"s, [] { DeleteRows(2, 1); },
                 "N10 X1\r\nN20 Y2\0N40 X4\n"s},
        KeptCase{"CrLfRowInAnLfFile", LfFileWithOneCrLfRow(), [] { DeleteRows(401, 1); },
                 Without(LfFileWithOneCrLfRow(), "N9010 Z3\n")},
        KeptCase{"LastLinesDeleted", "A\r\nB\nC\r\nD\r\n", [] { DeleteRows(2, 2); }, "A\r\nB\n"},
        KeptCase{"EmptyRowBeforeTheGap", "A\r\n\nC\r\nD\r\n", [] { DeleteRows(2, 1); },
                 "A\r\n\nD\r\n"},
        KeptCase{"AcrossSegments", SegmentsWithACrLfRowAtTheBorder(),
                 [] { DeleteRows(5000, 6000); },
                 [] {
                     std::string t = SegmentsWithACrLfRowAtTheBorder();
                     size_t from = t.find("N5000 X\n"), to = t.find("N11000 X\n");
                     return t.erase(from, to - from);
                 }()},
        KeptCase{"TwoGaps", "A\nB\r\nC\nD\0E\r\nF\n"s,
                 [] {
                     DeleteRows(4, 1);
                     DeleteRows(2, 1);
                 },
                 "A\nB\r\nD\0F\n"s},
        // A row the user edits afterwards keeps its line end too, as any rewritten row.
        KeptCase{"EditedAfterwards", "N10 X1\r\nN20 Y2\nN30 Z3\r\nN40 X4\n",
                 [] {
                     DeleteRows(2, 1);
                     WriteRowText(1, "N20 EDITED");
                 },
                 "N10 X1\r\nN20 EDITED\nN40 X4\n"},
        KeptCase{"JoinedAfterwards", "N10 X1\r\nN20 Y2\nN30 Z3\r\nN40 X4\n",
                 [] {
                     DeleteRows(2, 1);
                     JoinRows(1);
                 },
                 "N10 X1\r\nN20 Y2N40 X4\n"},
        // The rest of an overlong row keeps the row's own line end; the start gets the file's.
        KeptCase{"OverlongSplitAfterwards", "N10 X1\r\n" + LongRow() + "\nN30 Z3\r\nN40 X4\n",
                 [] {
                     DeleteRows(2, 1);
                     SplitRow(1, 100);
                 },
                 "N10 X1\r\n" + LongRow().substr(0, 100) + "\r\n" + LongRow().substr(100) +
                     "\nN40 X4\n"},
        KeptCase{"OverlongSplit", "N10 X1\r\n" + LongRow() + "\nN30 Z3\r\n",
                 [] { SplitRow(1, 100); },
                 "N10 X1\r\n" + LongRow().substr(0, 100) + "\r\n" + LongRow().substr(100) +
                     "\nN30 Z3\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Rows rewritten keep the line end they had; only a row that has none (a new row) gets the
// file's, the one most rows of its first bytes end with.
INSTANTIATE_TEST_SUITE_P(
    Rewrites, KeptLineEnd,
    ::testing::Values(
        KeptCase{"CrLfRowOfAnLfFile", "A\nB\r\nC\n", [] { WriteRowText(1, "X"); }, "A\nX\r\nC\n"},
        KeptCase{"LfRowOfACrLfFile", "A\r\nB\nC\r\n", [] { WriteRowText(1, "X"); },
                 "A\r\nX\nC\r\n"},
        KeptCase{"NulEndedRow", "A\nB\0C\n"s, [] { WriteRowText(1, "X"); }, "A\nX\0C\n"s},
        KeptCase{"EveryRowOfAMixedFile", "A\r\nB\nC\r\nD\n",
                 [] {
                     for (RowIndex row = 0; row < 4; ++row)
                         WriteRowText(row, std::string(ReadRowText(row).Text) + "1");
                 },
                 "A1\r\nB1\nC1\r\nD1\n"},
        KeptCase{"RewrittenTwice", "A\nB\r\nC\n",
                 [] {
                     WriteRowText(1, "X");
                     WriteRowText(1, "Y");
                 },
                 "A\nY\r\nC\n"},
        KeptCase{"SplitRowTheRestKeepsIt", "A\nBC\r\nD\n", [] { SplitRow(1, 1); },
                 "A\nB\nC\r\nD\n"},
        KeptCase{"JoinedRowEndsAsTheSecond", "A\r\nB\nC\r\n", [] { JoinRows(0); }, "AB\nC\r\n"},
        KeptCase{"NewRowGetsTheFilesLineEnd", "A\r\nB\nC\n",
                 [] {
                     InsertBlankRows(1, 1);
                     WriteRowText(1, "NEW");
                 },
                 "A\r\nNEW\nB\nC\n"},
        KeptCase{"AStrayCrInAnLfFileSaysNothing", "(A\rB)\nC\nD\n",
                 [] {
                     InsertBlankRows(1, 1);
                     WriteRowText(1, "NEW");
                 },
                 "(A\rB)\nNEW\nC\nD\n"},
        KeptCase{"AsManyOfEachTheFirstCounts", "A\r\nB\nC\n\r\n",
                 [] {
                     InsertBlankRows(0, 1);
                     WriteRowText(0, "NEW");
                 },
                 "NEW\r\nA\r\nB\nC\n\r\n"},
        // A last line that ended without a line end has none of its own: it gets the file's.
        KeptCase{"LastLineWithoutALineEnd", "A\r\nB\r\nC", [] { WriteRowText(2, "X"); },
                 "A\r\nB\r\nX\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreTest, TheRowBeforeADeletedRangeShowsItsTextAsAChangedRow) {
    LoadText("N10 X1\r\nN20 Y2\nN30 Z3\r\nN40 X4\n");
    DeleteRows(2, 1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"N10 X1", "N20 Y2", "N40 X4", ""}));
    EXPECT_EQ(Types(), "OCOO");
    EXPECT_FALSE(RowIsEmpty(1));
    const RowText read = ReadRowText(1);
    EXPECT_EQ(read.Text.size(), 6u);
    EXPECT_FALSE(read.Overlong);
}

TEST(KeptLineEndInTheEditor, CtrlEnterOnRowThreeThenSaveKeepsRowTwosLf) {
    EditorSession ed;
    std::string path = ed.Open("N10 X1\r\nN20 Y2\nN30 Z3\r\nN40 X4\n");
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN);
    ed.Key(VK_RETURN, false, true);
    ed.Command(IDM_SAVE);
    EXPECT_EQ(ed.ReadFile(path), "N10 X1\r\nN20 Y2\nN40 X4\n");
    ed.ExpectNoSurprises();
}

} // namespace
} // namespace vantor

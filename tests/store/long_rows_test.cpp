// Rows longer than ReadRowText shows are never cut short, glued to the next or doubled; rows of
// any number open.
#include "tests/store/store_fixture.h"

#include "store/store_internal.h"

#include <fstream>

namespace vantor {
namespace {

const std::string kLong300 = std::string(150, 'X') + std::string(150, 'Y');

TEST_F(StoreTest, OverlongRowShowsItsStartAndIsFlagged) {
    LoadText("A\n" + kLong300 + "\nB\n");
    EXPECT_EQ(Row(1), kLong300.substr(0, kMaxReadLength));
    EXPECT_TRUE(ReadRowText(1).Overlong);
    EXPECT_EQ(Row(0), "A");
    EXPECT_FALSE(ReadRowText(0).Overlong);
}

struct LongRowCase {
    const char *name;
    std::string content;
    std::function<void(StoreTest &)> edit;
    std::string saved;
};

class LongRowSaves : public StoreTest, public ::testing::WithParamInterface<LongRowCase> {};

TEST_P(LongRowSaves, LongRowSurvives) {
    const LongRowCase &c = GetParam();
    std::string path = LoadText(c.content);
    c.edit(*this);
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(ReadFile(path), c.saved);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, LongRowSaves,
    ::testing::Values(
        LongRowCase{"ChangedRowAfter", "A\n" + kLong300 + "\nB\n",
                    [](StoreTest &) { WriteRowText(2, "Q"); }, "A\n" + kLong300 + "\nQ\n"},
        LongRowCase{"ChangedRowBefore", "A\n" + kLong300 + "\nB\n",
                    [](StoreTest &) { WriteRowText(0, "Q"); }, "Q\n" + kLong300 + "\nB\n"},
        LongRowCase{"CrLf", "A\r\n" + kLong300 + "\r\nB\r\n",
                    [](StoreTest &) { WriteRowText(2, "Q"); }, "A\r\n" + kLong300 + "\r\nQ\r\n"},
        LongRowCase{"LastLineWithoutLineEnd", "A\n" + kLong300,
                    [](StoreTest &) { WriteRowText(2, "C"); }, "A\n" + kLong300 + "\nC\n"},
        LongRowCase{"ReadAndWrittenBackUnchanged", "A\n" + kLong300 + "\nB\n",
                    [](StoreTest &) {
                        WriteRowText(1, ReadRowText(1).Text);
                        WriteRowText(2, "Q");
                    },
                    "A\n" + kLong300 + "\nQ\n"},
        // The start shown, kept while other rows are read, is still known for the row's own.
        LongRowCase{"WrittenBackAfterOtherReads", "A\n" + kLong300 + "\nB\n",
                    [](StoreTest &) {
                        std::string shown(ReadRowText(1).Text);
                        ReadRowText(0);
                        ReadRowText(2);
                        WriteRowText(1, shown);
                        WriteRowText(2, "Q");
                    },
                    "A\n" + kLong300 + "\nQ\n"},
        LongRowCase{"RowBeforeDeleted", "A\n" + kLong300 + "\nB\nC\n",
                    [](StoreTest &) { DeleteRows(2, 1); }, "A\n" + kLong300 + "\nC\n"},
        LongRowCase{"SplitInside", "A\n" + kLong300 + "\nB\n",
                    [](StoreTest &) { SplitRow(1, 100); },
                    "A\n" + kLong300.substr(0, 100) + "\n" + kLong300.substr(100) + "\nB\n"},
        LongRowCase{"JoinRefused", "A\n" + kLong300 + "\nB\n",
                    [](StoreTest &) {
                        EXPECT_FALSE(JoinRows(0));
                        EXPECT_FALSE(JoinRows(1));
                    },
                    "A\n" + kLong300 + "\nB\n"},
        LongRowCase{"RowsCutAndPasted", "A\n" + kLong300 + "\nB\n",
                    [](StoreTest &) {
                        CopyRowsToCutFile(1, 1);
                        DeleteRows(1, 1);
                        InsertBlankRows(2, 1);
                        PasteRowsFromCutFile(2, 1, 1);
                    },
                    "A\nB\n" + kLong300 + "\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreTest, ChangedRowOf255CharactersComesBackWhole) {
    std::string text(255, 'W');
    std::string path = LoadText("A\nB\n");
    SetRow(1, text);
    EXPECT_EQ(Row(1), text);
    EXPECT_FALSE(ReadRowText(1).Overlong);
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(ReadFile(path), "A\n" + text + "\n");
}

TEST_F(StoreTest, FileOfMoreThanFiveMillionLinesOpensAndEdits) {
    const int lines = 5000001;
    std::string path = Path("big.nc");
    {
        std::ofstream out(path, std::ios::binary);
        std::string chunk;
        for (int i = 0; i < lines; ++i) {
            chunk += std::to_string(i % 10);
            chunk += '\n';
            if (chunk.size() > (1 << 16)) {
                out << chunk;
                chunk.clear();
            }
        }
        out << chunk;
    }
    LoadPath(path);
    ASSERT_EQ(Store.FileOpen, 1);
    EXPECT_EQ(Store.LastRow, lines);
    EXPECT_EQ(Store.SegmentCount, 1001);
    EXPECT_EQ(Row(lines - 1), "0"); // line 5000000
    EXPECT_EQ(Row(lines - 2), "9");
    EXPECT_EQ(Row(lines), "");

    SetRow(lines - 1, "M30");
    InsertBlankRows(lines - 2, 1);
    EXPECT_EQ(Row(lines), "M30");
    DeleteRows(2, 3);
    EXPECT_EQ(Row(lines - 3), "M30");
    EXPECT_EQ(Row(2), "5");
    ASSERT_EQ(SaveFile(), Status::Ok());

    std::ifstream in(path, std::ios::binary);
    in.seekg(-12, std::ios::end);
    std::string tail(12, '\0');
    in.read(tail.data(), 12);
    EXPECT_EQ(tail, "\n7\n8\n\n9\nM30\n");
    EXPECT_EQ(std::filesystem::file_size(path), 2u * lines - 2 * 3 + 1 + 2);
}

TEST(IndexEntry, OffsetsOf4GiBAndMoreUseTheReservedBytes) {
    using namespace store_detail;
    const std::uint64_t offsets[] = {
        0, 1, 0xFFFFFFFFull, 0x100000000ull, 0x123456789ABull, kMaxEntryOffset};
    for (std::uint64_t offset : offsets) {
        unsigned char bytes[8];
        EncodeEntry(offset, 'O', bytes);
        EXPECT_EQ(bytes[4], 'O');
        if (offset <= 0xFFFFFFFFull) {
            EXPECT_EQ(bytes[5] | bytes[6] | bytes[7], 0) << "small files keep the plain layout";
        }
        IndexEntry e = DecodeEntry(bytes);
        EXPECT_EQ(e.Offset, offset);
        EXPECT_EQ(e.Type, 'O');
    }
    unsigned char known[8];
    EncodeEntry(0x0102030405ull, 'C', known);
    const unsigned char expected[8] = {0x05, 0x04, 0x03, 0x02, 'C', 0x01, 0, 0};
    EXPECT_TRUE(std::equal(known, known + 8, expected));
}

} // namespace
} // namespace vantor

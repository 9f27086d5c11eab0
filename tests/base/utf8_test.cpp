#include "base/utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vantor {
namespace {

struct ValidityCase {
    const char *name;
    std::string bytes;
    bool valid;
};

TEST(Utf8, TellsValidFromInvalidBytes) {
    const ValidityCase cases[] = {
        {"ascii", "N10 G01 X1.25 (ROUGH)", true},
        {"french",
         "(\xC3\x89"
         "BAUCHE \xC3\x98"
         "12)",
         true},
        {"russian", "; \xD0\xA4\xD1\x80\xD0\xB5\xD0\xB7\xD0\xB0", true},
        {"chinese", "(\xE7\xB2\x97\xE5\x8A\xA0\xE5\xB7\xA5)", true},
        {"four bytes", "\xF0\x9F\x94\xA7", true},
        {"latin-1 e acute",
         "(\xE9"
         "BAUCHE)",
         false},
        {"lone continuation", "\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut at the end", "abc\xE7\xB2", false},
        {"no-break space in latin-1", "X1.\xA0", false},
    };
    for (const ValidityCase &c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.name;
        // Fed in every split into two pieces, the answer is the same.
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            Utf8Check check;
            check.Feed(c.bytes.data(), cut);
            check.Feed(c.bytes.data() + cut, c.bytes.size() - cut);
            EXPECT_EQ(check.Valid(), c.valid) << c.name << " cut at " << cut;
        }
    }
}

TEST(Utf8, PiecesOfOneByteGiveTheSameAnswerAsTheWhole) {
    std::mt19937 random(7);
    const std::string alphabet[] = {
        "A", "1", " ", "\xC3\x98", "\xE7\xB2\x97", "\xF0\x9F\x94\xA7", "\x80", "\xE7", "\xC3"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int k = 0; k < 12; ++k)
            text += alphabet[random() % std::size(alphabet)];
        Utf8Check check;
        for (char c : text)
            check.Feed(&c, 1);
        EXPECT_EQ(check.Valid(), IsValidUtf8(text)) << text;
    }
}

TEST(Utf8, DecodesAndEncodesEveryLength) {
    const char32_t codes[] = {U'A', U'\u00D8', U'\u0424', U'\u7C97', U'\U0001F527'};
    for (char32_t code : codes) {
        char bytes[4];
        int n = EncodeUtf8(code, bytes);
        ASSERT_GT(n, 0);
        Utf8Char back = DecodeUtf8(std::string_view(bytes, static_cast<size_t>(n)), 0);
        EXPECT_EQ(back.Code, code);
        EXPECT_EQ(back.Size, n);
    }
    char bytes[4];
    EXPECT_EQ(EncodeUtf8(0xD800, bytes), 0);
    EXPECT_EQ(EncodeUtf8(0x110000, bytes), 0);
    EXPECT_EQ(DecodeUtf8("\xE9X", 0).Code, 0xFFFDu);
    EXPECT_EQ(DecodeUtf8("\xE9X", 0).Size, 1);
}

TEST(Utf8, CellsOfNarrowWideAndCombiningCharacters) {
    EXPECT_EQ(CellsOf(U'A'), 1);
    EXPECT_EQ(CellsOf(U'\u00C9'), 1);
    EXPECT_EQ(CellsOf(U'\u0424'), 1);
    EXPECT_EQ(CellsOf(U'\u7C97'), 2); // 粗
    EXPECT_EQ(CellsOf(U'\u8352'), 2); // 荒
    EXPECT_EQ(CellsOf(U'\u308A'), 2); // り
    EXPECT_EQ(CellsOf(U'\uFF08'), 2); // full-width parenthesis
    EXPECT_EQ(CellsOf(U'\u0301'), 0); // combining acute
}

struct ColumnCase {
    const char *name;
    std::string text;
    // Byte index of each character start and its column, in order.
    std::vector<std::pair<size_t, int>> starts;
    int columns;
};

TEST(Utf8, ColumnsAndCharacterStartsOfRows) {
    const ColumnCase cases[] = {
        {"ascii", "G1X", {{0, 0}, {1, 1}, {2, 2}}, 3},
        {"french",
         "(\xC3\x89"
         "B)",
         {{0, 0}, {1, 1}, {3, 2}, {4, 3}},
         4},
        {"chinese", "(\xE7\xB2\x97\xE5\x8A\xA0)", {{0, 0}, {1, 1}, {4, 3}, {7, 5}}, 6},
        {"combining", "e\xCC\x81x", {{0, 0}, {3, 1}}, 2},
    };
    for (const ColumnCase &c : cases) {
        EXPECT_EQ(TextColumns(c.text, TextEncoding::Utf8), c.columns) << c.name;
        size_t at = 0;
        for (size_t k = 0; k < c.starts.size(); ++k) {
            auto [index, column] = c.starts[k];
            EXPECT_EQ(at, index) << c.name << " character " << k;
            EXPECT_EQ(ColumnOfIndex(c.text, index, TextEncoding::Utf8), column) << c.name;
            EXPECT_EQ(IndexOfColumn(c.text, column, TextEncoding::Utf8), index) << c.name;
            size_t next = NextCharStart(c.text, at, TextEncoding::Utf8);
            EXPECT_EQ(PrevCharStart(c.text, next, TextEncoding::Utf8), at) << c.name;
            at = next;
        }
        EXPECT_EQ(at, c.text.size()) << c.name;
        // Past the end, one byte per cell; a column inside a wide character goes to the next.
        EXPECT_EQ(IndexOfColumn(c.text, c.columns + 2, TextEncoding::Utf8), c.text.size() + 2);
        EXPECT_EQ(ColumnOfIndex(c.text, c.text.size() + 2, TextEncoding::Utf8), c.columns + 2);
    }
    EXPECT_EQ(IndexOfColumn("(\xE7\xB2\x97)", 2, TextEncoding::Utf8), 4u);
    // Latin-1: every byte is a character of one cell.
    EXPECT_EQ(IndexOfColumn("(\xC3\x89)", 2, TextEncoding::Latin1), 2u);
    EXPECT_EQ(TextColumns("(\xC3\x89)", TextEncoding::Latin1), 4);
}

} // namespace
} // namespace vantor

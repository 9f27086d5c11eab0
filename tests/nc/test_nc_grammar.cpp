// The word grammar on its own: number characters, letter selection, the row test, the
// character positions of search, number reading and formatting, the row range.
#include "nc/nc_grammar.h"
#include "store/line_store.h"
#include "store/store_internal.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {
namespace {

TEST(NcGrammar, NumberCharactersAreDigitsSignsAndPoint) {
    for (int c = 0; c < 256; ++c) {
        char ch = static_cast<char>(c);
        bool expected = (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.';
        EXPECT_EQ(IsNumberChar(ch), expected) << "character " << c;
    }
}

TEST(NcGrammar, SelectedLetterIsAnExactByteMatch) {
    EXPECT_TRUE(IsSelectedLetter('X', "XZ"));
    EXPECT_TRUE(IsSelectedLetter('Z', "XZ"));
    EXPECT_FALSE(IsSelectedLetter('x', "XZ"));
    EXPECT_FALSE(IsSelectedLetter('Y', "XZ"));
    EXPECT_FALSE(IsSelectedLetter('\0', "XZ")); // the terminator is not part of the selection
    EXPECT_FALSE(IsSelectedLetter('X', ""));
}

TEST(NcGrammar, RowTest) {
    struct Case {
        const char *row;
        const char *selection;
        bool expected;
    };
    const Case cases[] = {
        {"G01 X1.0 Y2.0", "X", true},
        {"G01 Y2.0", "X", false},
        {"(X AXIS)", "X", false},     // only inside a comment
        {"(X AXIS", "X", false},      // a comment left open runs to the end
        {"(A) X1", "X", true},        // after the comment closes
        {"((X) X1", "X", true},       // not nested: the first ')' ends the comment
        {"N10 G01 x1.0", "X", false}, // lower case never matches
        {"N10 G01", "N", false},      // N never counts in the row test
        {"N10 G01 X1", "NX", true},
        {"X", "X", true}, // a letter with no number is a word
        {"", "X", false},
        {"G01 X1", "", false}, // the empty selection selects nothing
        {"%", "ABCDEFIJKRSUVWXYZ", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RowHasSelectedWord(c.row, c.selection), c.expected)
            << "row \"" << c.row << "\" selection \"" << c.selection << "\"";
    // The text ends where its view ends, not at a NUL after it.
    EXPECT_FALSE(RowHasSelectedWord(std::string_view("G01 X1", 4), "X"));
}

TEST(NcGrammar, RowRange) {
    ResetViewState();
    MutableStore.LastRow = 10;
    RowRange all = UtilityRowRange();
    EXPECT_EQ(all.first, 0);
    EXPECT_EQ(all.end, 10); // every row but the final empty one

    MutableView.BlockStart.Row = 3;
    MutableView.BlockEnd.Row = 5;
    RowRange block = UtilityRowRange();
    EXPECT_EQ(block.first, 3);
    EXPECT_EQ(block.end, 6);

    MutableView.BlockEnd.Row = -1; // a block inside one row
    RowRange inside = UtilityRowRange();
    EXPECT_GE(inside.first, inside.end);
    ResetViewState();
}

} // namespace
} // namespace vantor

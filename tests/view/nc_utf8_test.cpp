// NC Mode over a UTF-8 file: the layout counts cells, so comments in other languages show
// their characters, the word after a comment lands on its layout column, and the caret, the
// marks and every edit stay on whole characters.
#include "base/utf8.h"
#include "tests/view/view_test_support.h"
#include "view/view_internal.h"

#include <cstring>

namespace vantor {
namespace {

const std::string kRough = "\xE7\xB2\x97";                       // 粗
const std::string kAdd = "\xE5\x8A\xA0";                         // 加
const std::string kWork = "\xE5\xB7\xA5";                        // 工
const std::string kEf = "\xD0\xA4";                              // Ф
const std::string kA = "\xD0\xB0";                               // а
const std::string kMill = kEf + "\xD1\x80\xD0\xB5\xD0\xB7" + kA; // Фреза
const std::string kOSlash = "\xC3\x98";                          // Ø
const std::string kRows[] = {
    "N10(\xC3\x89"
    "BAUCHE " +
        kOSlash + "12)X1",
    "N20(" + kMill + " " + kMill + ")Y2",
    "N30(" + kRough + kAdd + kWork + kRough + kAdd + kWork + ")Z3",
};
// The layout in cells: each comment runs on from its block number, the word after it starts
// on the next multiple of 5 (counted in bytes the Russian and Chinese words would not).
const std::string kShown[] = {
    "N10(\xC3\x89"
    "BAUCHE " +
        kOSlash + "12)    X1",
    "N20(" + kMill + " " + kMill + ")    Y2",
    "N30(" + kRough + kAdd + kWork + kRough + kAdd + kWork + ")   Z3",
};

class NcUtf8 : public ViewTest {
  protected:
    void OpenInNcMode() {
        Open(kRows[0] + "\n" + kRows[1] + "\n" + kRows[2] + "\n");
        ASSERT_EQ(View.Encoding, TextEncoding::Utf8);
        ed.Command(IDM_NC_MODE);
        ASSERT_TRUE(View.NcMode);
    }
    void ToRow(int row) {
        ed.Key(VK_HOME, false, true);
        MoveDown(row);
    }
    std::string Saved() {
        ed.Key(VK_DOWN);
        ed.Command(IDM_SAVE);
        return EditorSession::ReadFile(Store.CurrentFile);
    }
};

TEST_F(NcUtf8, CommentsShowTheirCharactersAndTheNextWordLandsOnItsColumn) {
    OpenInNcMode();
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(ed.ui.RowCharacters(s), kShown[s]) << "screen row " << s;
    EXPECT_EQ(ed.ui.CellAt(4, 0).code, U'\u00C9');
    EXPECT_EQ(ed.ui.CellAt(12, 0).code, U'\u00D8');
    EXPECT_EQ(ed.ui.CellAt(20, 0).code, U'X');
    EXPECT_EQ(ed.ui.CellAt(4, 1).code, U'\u0424');
    EXPECT_EQ(ed.ui.CellAt(20, 1).code, U'Y');
    // 粗 in cells 4 and 5, the closing bracket in 16, Z on 20.
    EXPECT_EQ(ed.ui.CellAt(4, 2).code, U'\u7C97');
    EXPECT_EQ(ed.ui.CellAt(5, 2).code, 0u);
    EXPECT_EQ(ed.ui.CellAt(6, 2).code, U'\u52A0');
    EXPECT_EQ(ed.ui.CellAt(16, 2).code, U')');
    EXPECT_EQ(ed.ui.CellAt(20, 2).code, U'Z');
    // The words keep their colours in their cells.
    EXPECT_EQ(ed.TextColorAt(20, 2), ColorTable['Z' - 'A'].Color);
    EXPECT_EQ(ed.TextColorAt(6, 2), ColorTable[kCommentClass].Color);
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(NcUtf8, TheCaretStepsOverWholeCharactersAndTheGapsOfTheLayout) {
    OpenInNcMode();
    struct Case {
        int row;
        std::vector<int> stops; // the caret's columns from Home to End by Right
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22}},
        {2, {0, 1, 2, 3, 4, 6, 8, 10, 12, 14, 16, 17, 18, 19, 20, 21, 22}},
    };
    for (const Case &c : cases) {
        ToRow(c.row);
        ExpectCaretStops(ed, c.stops, c.row);
    }
    // Down from column 5 of the Russian row would land on the second cell of 粗.
    ToRow(1);
    MoveRight(5);
    ed.Key(VK_DOWN);
    Caret(6, 2);
    // A click there too puts the caret after the character.
    PointerEnters();
    ed.MouseDown(9, 2);
    ed.MouseUp(9, 2);
    Caret(10, 2);
}

TEST_F(NcUtf8, BackspaceDeleteAndTypingKeepEveryCharacterWhole) {
    OpenInNcMode();
    // Chinese: Delete on 加, Backspace after 粗, typing Ø and 粗 there.
    ToRow(2);
    MoveRight(5);
    Caret(6, 2);
    ed.Key(VK_DELETE);
    EXPECT_EQ(ed.ui.RowCharacters(2), "N30(" + kRough + kWork + kRough + kAdd + kWork + ")     Z3");
    ed.Key(VK_BACK);
    Caret(4, 2);
    ed.ui.Send(WM_CHAR, static_cast<WPARAM>(U'\u00D8'), 1);
    Caret(5, 2);
    ed.ui.Send(WM_CHAR, static_cast<WPARAM>(U'\u7C97'), 1);
    Caret(7, 2);
    EXPECT_EQ(ed.ui.CellAt(7, 2).code, U'\u5DE5');
    // Russian: Delete on Ф, Backspace after the first а.
    ToRow(1);
    MoveRight(4);
    ed.Key(VK_DELETE);
    MoveRight(4);
    ed.Key(VK_BACK);
    Caret(7, 1);
    const std::string saved = Saved();
    EXPECT_TRUE(IsValidUtf8(saved));
    EXPECT_EQ(saved, kRows[0] + "\nN20(\xD1\x80\xD0\xB5\xD0\xB7 " + kMill + ")Y2\nN30(" + kOSlash +
                         kRough + kWork + kRough + kAdd + kWork + ")Z3\n");
}

TEST_F(NcUtf8, MarksCoverTheCellsOfWholeCharactersAndCutTakesTheirBytes) {
    OpenInNcMode();
    ToRow(2);
    MoveRight(4);
    ed.Key(VK_RIGHT, true);
    ed.Key(VK_RIGHT, true);
    SettleView(kMainWindow);
    ExpectInverseSpan(2, 4, 8); // 粗加, four cells
    ed.Command(IDM_CUT);
    EXPECT_EQ(ed.StoreRow(2), "N30(" + kWork + kRough + kAdd + kWork + ")Z3");
    Caret(4, 2);
    ed.Key(VK_END);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRow(2), "N30(" + kWork + kRough + kAdd + kWork + ")Z3" + kRough + kAdd);
    const std::string saved = Saved();
    EXPECT_TRUE(IsValidUtf8(saved));
    EXPECT_EQ(saved.substr(0, kRows[0].size() + kRows[1].size() + 2),
              kRows[0] + "\n" + kRows[1] + "\n");
}

TEST_F(NcUtf8, TheLayoutCountsCellsAndIsCutOnlyBetweenCharacters) {
    MutableView.Encoding = TextEncoding::Utf8;
    struct Case {
        std::string row;
        int cells;   // NcLayoutLength
        int bytes;   // NcLayoutText
        int zColumn; // the layout column of the last byte
    };
    std::string wide;
    for (int i = 0; i < 81; ++i)
        wide += kRough;
    const Case cases[] = {
        {kRows[2], 22, 28, 21},
        {kRows[1], 22, 32, 21},
        // 13 bytes before the comment: the 81st 粗 would pass byte 255 and is left out whole,
        // with the bracket after it.
        {"G1X1Y1(" + wide + ")", 13 + 160, 13 + 240, 13 + 162},
    };
    for (const Case &c : cases) {
        std::strcpy(MutableView.LineBuffer, c.row.c_str());
        BuildNcColumnMap();
        EXPECT_EQ(NcLayoutLength(c.row.c_str()), c.cells) << c.row;
        char laidOut[kLineBufferSize];
        EXPECT_EQ(NcLayoutText(c.row, laidOut), c.bytes) << c.row;
        EXPECT_TRUE(IsValidUtf8(laidOut)) << c.row;
        EXPECT_EQ(View.NcColumnMap[c.row.size() - 1], c.zColumn) << c.row;
    }
    // Every byte of a character has its column.
    std::strcpy(MutableView.LineBuffer, kRows[2].c_str());
    BuildNcColumnMap();
    const std::uint16_t expected[] = {0, 1, 2, 3, 4, 4, 4, 6, 6, 6, 8};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(View.NcColumnMap[i], expected[i]) << i;
}

} // namespace
} // namespace vantor

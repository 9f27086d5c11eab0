// Painting: colour classes, edit-change colouring, the NC layout, and the painting
// operations that search uses (ScrollRowIntoView, ShowFoundText, RepaintRow).
#include "colors/colors_internal.h"
#include "ncreader/nc_reader.h"
#include "tests/view/view_test_support.h"
#include "view/view_internal.h"

#include <cstring>
#include <random>

namespace vantor {
namespace {

constexpr Color kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kGrey = 0x808080;
constexpr Color kChange = 0x0000C0;

class Painting : public ViewTest {
  protected:
    // N and X colour their numbers, G does not; comments grey.
    void SetColors(bool numbersForN = true) {
        for (ColorRecord &r : MutableColorTable)
            r = ColorRecord{};
        MutableColorTable['N' - 'A'] = {kRed, numbersForN ? std::uint16_t{1} : std::uint16_t{0}, 0};
        MutableColorTable['X' - 'A'] = {kGreen, 1, 0};
        MutableColorTable['G' - 'A'] = {kBlue, 0, 0};
        MutableColorTable[kCommentClass] = {kGrey, 0, 0};
        MutableColorTable[kEditChangeClass] = {kChange, 0, 0};
        Repaint();
    }
    // The text colour of each cell of a screen row, as one letter a cell: r g b k(black)
    // c(grey comment) e(edit change) ?(other).
    std::string Colors(int screenRow, int length) const {
        std::string out;
        for (int c = 0; c < length; ++c) {
            Color t = ed.TextColorAt(c, screenRow);
            out += t == kRed      ? 'r'
                   : t == kGreen  ? 'g'
                   : t == kBlue   ? 'b'
                   : t == kBlack  ? 'k'
                   : t == kGrey   ? 'c'
                   : t == kChange ? 'e'
                                  : '?';
        }
        return out;
    }
};

TEST_F(Painting, ColourClassesFollowLettersNumbersAndComments) {
    Open("N100G01X-1.25(ROUGH)\nX 1.25\n5X1\nx1G2\nN5(A(B)7\nN1(OPEN\n");
    ed.Command(IDM_DIALECT_FANUC); // where small letters are no addresses
    SetColors();
    struct Case {
        int row;
        const char *colors;
    } cases[] = {
        {0, "rrrrbkkggggggccccccc"},
        {1, "gkgggg"},   // the value after a blank is the word's, as the control reads it
        {2, "kgg"},      // a leading digit starts with no class
        {3, "kkbk"},     // lower case is never coloured
        {4, "rrccccck"}, // the comment ends at the first closing parenthesis
        {5, "rrccccc"},  // an unclosed comment runs to the end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Colors(c.row, static_cast<int>(std::string(c.colors).size())), c.colors);
        EXPECT_EQ(ed.BackgroundAt(0, c.row), kWhite);
    }
}

// The rows as the reader of the file's dialect (linuxcnc, from its o-word) reads them: a ";"
// comment and a string in the comment colour, names, keywords and assignments plain, o-words
// by their letter; in NC Mode every such token stays whole.
TEST_F(Painting, ColoursAndTheNcLayoutFollowTheReaderOfTheDialect) {
    Open("G18 ; XZ Plane\no100 sub\n#1 = [FIX[#1] + 1]\nX[#1+2] Y2\nG0 X1(msg, Hi) x2\n"
         "IF TRUE\n");
    ASSERT_EQ(View.Dialect, Dialect::LinuxCnc);
    SetColors();
    MutableColorTable['O' - 'A'] = {kRed, 1, 0};
    Repaint();
    struct Case {
        int row;
        const char *colors;
        const char *laidOut;
    } cases[] = {
        {0, "bkkkcccccccccc", "G18 ; XZ Plane"},
        {1, "rrrrkkkk", "o100      sub"},
        {2, "kkkkkkkkkkkkkkkkkk", "#1 = [FIX[#1] + 1]"},
        {3, "gkkkkkkkkk", "X[#1+2]   Y2"}, // a value that is no number is not coloured
        {4, "bkkggccccccccckgg", "G0   X1(msg, Hi)    x2"},
        {5, "kkkkkkk", "IF TRUE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Colors(c.row, static_cast<int>(std::string(c.colors).size())), c.colors);
    }
    ed.Command(IDM_NC_MODE);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(ed.ScreenRow(c.row), c.laidOut);
    }
    // Read as fanuc, the small x is a name and the o-word row two names.
    ed.Command(IDM_DIALECT_FANUC);
    EXPECT_EQ(ed.ScreenRow(4), "G0   X1(msg, Hi) x2");
    EXPECT_EQ(Colors(4, 19), "bkkkkggccccccccckkk");
    EXPECT_EQ(Colors(1, 8), "kkkkkkkk");
}

// The rows painted without the reader are those it reads as nothing but address words of one
// capital with a literal number each, the value right after the letter.
TEST(PlainWordRows, AreReadByTheReaderAsAddressWordsOnly) {
    std::mt19937 random(7);
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const char *numbers[] = {"0", "01", "-1.5", "+2.", ".25", "100", "-0.0001", "7"};
    std::vector<Token> tokens;
    for (Dialect dialect : {Dialect::Fanuc, Dialect::LinuxCnc, Dialect::Grbl}) {
        for (int n = 0; n < 2000; ++n) {
            std::string row(random() % 3, ' ');
            for (int w = 0, words = 1 + static_cast<int>(random() % 7); w < words; ++w) {
                if (w > 0)
                    row.append(1 + random() % 2, ' ');
                row += letters[random() % 26];
                row += numbers[random() % std::size(numbers)];
            }
            SCOPED_TRACE(row);
            ASSERT_TRUE(view_detail::PlainWordRow(row, dialect));
            ReadNcRow(row, dialect, tokens);
            for (const Token &t : tokens) {
                if (t.kind == TokenKind::Blank)
                    continue;
                EXPECT_TRUE(t.kind == TokenKind::Word || t.kind == TokenKind::BlockNumber ||
                            t.kind == TokenKind::ProgramNumber || t.kind == TokenKind::OWord)
                    << TokenKindName(t.kind);
                EXPECT_EQ(t.valueOffset, t.offset + 1) << TokenText(row, t);
                EXPECT_EQ(t.valueOffset + t.valueLength, t.offset + t.length) << TokenText(row, t);
                EXPECT_TRUE(t.kind != TokenKind::Word || t.literal()) << TokenText(row, t);
            }
        }
    }
    // Every other row goes to the reader.
    struct Case {
        const char *row;
        Dialect dialect;
    } others[] = {
        {"X 10", Dialect::Fanuc},        {"G01X1", Dialect::Fanuc},      {"x1", Dialect::LinuxCnc},
        {"X1.2.3", Dialect::Fanuc},      {"X-", Dialect::Grbl},          {"FMAX", Dialect::Fanuc},
        {"X#1", Dialect::Fanuc},         {"G1 (A)", Dialect::Fanuc},     {"G1\tX1", Dialect::Fanuc},
        {"N10 G1 X5", Dialect::Siemens}, {"L X+5", Dialect::Heidenhain},
    };
    for (const Case &c : others)
        EXPECT_FALSE(view_detail::PlainWordRow(c.row, c.dialect)) << c.row;
}

TEST_F(Painting, IncludeNumbersOffColoursOnlyTheLetter) {
    Open("N100G01X-1.25\n");
    SetColors(false);
    EXPECT_EQ(Colors(0, 13), "rkkkbkkgggggg");
}

TEST_F(Painting, ColoursOffPaintsPlainBlack) {
    Open("N100G01X-1.25(ROUGH)\n");
    SetColors();
    ed.Command(IDM_ENABLE_COLORS); // off: letter and comment colours cleared
    EXPECT_EQ(View.ColorsEnabled, 0);
    EXPECT_EQ(Colors(0, 20), std::string(20, 'k'));
}

TEST_F(Painting, TypingRepaintsTheRowInItsColours) {
    Open("G01\n");
    SetColors();
    ed.Type("N10");
    EXPECT_EQ(ed.ScreenRow(0), "N10G01");
    EXPECT_EQ(Colors(0, 6), "rrrbkk");
    ed.Type("(AB"); // an open comment takes the rest of the row
    EXPECT_EQ(Colors(0, 9), "rrrcccccc");
    ed.Type(")");
    EXPECT_EQ(Colors(0, 10), "rrrccccbkk");
}

TEST_F(Painting, EditChangesShowRowsChangedOrInsertedSinceLoading) {
    Open("N1\nN2\nN3\nN4\n");
    SetColors();
    ed.Command(IDM_COLOR_CHANGES);
    ASSERT_EQ(View.ColorChanges, 1);
    EXPECT_EQ(Colors(0, 2), "kk");
    ed.Type("X");
    EXPECT_EQ(Colors(0, 3), "eee"); // being typed into
    ed.Key(VK_DOWN);
    EXPECT_EQ(Colors(0, 3), "eee");
    EXPECT_EQ(Colors(1, 2), "kk"); // only read
    ed.Key(VK_DOWN);
    ed.Key(VK_HOME);
    ed.Key(VK_RETURN); // a blank row before N3
    Repaint();
    EXPECT_EQ(ed.ScreenRow(2), "");
    EXPECT_EQ(ed.ScreenRow(3), "N3");
    EXPECT_EQ(ed.StoreRowType(2), 'B');
    EXPECT_EQ(Colors(3, 2), "kk");
    EXPECT_EQ(Colors(4, 2), "kk");
    ed.Key(VK_END);
    ed.Key(VK_RETURN);
    EXPECT_EQ(ed.StoreRowType(4), 'B');
    Caret(0, 4);
    ed.Key(VK_BACK); // joins the inserted blank row onto N3, which is now changed
    EXPECT_EQ(Colors(3, 2), "ee");
    EXPECT_EQ(ed.BackgroundAt(5, 3), kWhite);
    ed.Key(VK_DOWN);
    ed.Key(VK_HOME);
    ed.Key(VK_RIGHT); // N4 split after the N: both parts changed
    ed.Key(VK_RETURN);
    EXPECT_EQ(ed.ScreenRow(4), "N");
    EXPECT_EQ(ed.ScreenRow(5), "4");
    EXPECT_EQ(Colors(4, 1), "e");
    EXPECT_EQ(Colors(5, 1), "e");
}

TEST_F(Painting, NcModeSpreadsWordsButKeepsCommentsAndTheStoredText) {
    Open("N10G1\nG01X1.0Y2\n(AB CD)X1\nG01X1.0000Y2\nn5g1\n");
    ed.Command(IDM_DIALECT_FANUC);
    SetColors();
    ed.Command(IDM_NC_MODE);
    EXPECT_EQ(ed.ScreenRow(0), "N10  G1");
    EXPECT_EQ(ed.ScreenRow(1), "G01  X1.0 Y2");
    EXPECT_EQ(ed.ScreenRow(2), "(AB CD)   X1");
    EXPECT_EQ(ed.ScreenRow(3), "G01  X1.0000   Y2"); // a full field pushes the next word on
    EXPECT_EQ(ed.ScreenRow(4), "n5g1"); // small letters are no addresses on fanuc: one name
    EXPECT_EQ(Colors(1, 12), "bkkkkggggkkk");
    EXPECT_EQ(ed.StoreRow(0), "N10G1");
    ed.Type("M"); // typed into the stored text, never into the layout
    EXPECT_EQ(ed.StoreRow(0), "MN10G1");
    ed.Command(IDM_NC_MODE);
    EXPECT_EQ(ed.ScreenRow(1), "G01X1.0Y2");
}

TEST_F(Painting, NcModeKeyboardBlockMapsToTheStoredCharacters) {
    Open("G01X1.0Y2\n");
    ed.Command(IDM_NC_MODE);
    ed.Key(VK_RIGHT, true);
    MoveRight(0);
    for (int i = 0; i < 5; ++i)
        ed.Key(VK_RIGHT, true); // "G01  X" on screen
    ExpectInverseSpan(0, 0, 6);
    ed.Command(IDM_DELETE);
    EXPECT_EQ(ed.StoreRow(0), "1.0Y2");
}

TEST_F(Painting, NcModeDragMarksWholeRows) {
    Open(Rows(10));
    ed.Command(IDM_NC_MODE);
    PointerEnters();
    ed.MouseDown(2, 3);
    ed.MouseMove(6, 3);
    EXPECT_EQ(View.BlockStart.Row, 3);
    EXPECT_EQ(View.BlockEnd.Row, 3);
    EXPECT_TRUE(RowInverse(3));
    ed.MouseUp(6, 3);
    EXPECT_EQ(View.BlockMarking, 1);
}

TEST_F(Painting, NcLayoutOperations) {
    std::strcpy(MutableView.LineBuffer, "G01X1.0(A B)Y2");
    BuildNcColumnMap();
    const std::uint16_t expected[] = {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(View.NcColumnMap[i], expected[i]) << i;
    EXPECT_EQ(NcLayoutLength("G01X1.0(A B)Y2"), 17);
    MutableView.CaretColumn = 4; // in the gap before X
    EXPECT_EQ(NcIndexAtCaret(), 3);
    MutableView.CaretColumn = 40;
    EXPECT_EQ(NcIndexAtCaret(), 14);
    EXPECT_EQ(NcIndexOfColumn(5), 3);
    EXPECT_EQ(NcIndexOfColumn(4), 2);
    char laidOut[kLineBufferSize];
    EXPECT_EQ(NcLayoutText(View.LineBuffer, laidOut), 17);
    EXPECT_EQ(std::string(laidOut), "G01  X1.0(A B) Y2");
}

TEST_F(Painting, NcLayoutOfAVeryLongRowIsCutAt255) {
    std::string row;
    for (int i = 0; i < 120; ++i)
        row += "X1";
    char laidOut[kLineBufferSize];
    EXPECT_EQ(NcLayoutText(row, laidOut), 252);
    EXPECT_EQ(std::string(laidOut).size(), 252u);
}

TEST_F(Painting, RowsAfterTheEndAreBlankAndShortRowsAreFilled) {
    Open(Rows(3));
    EXPECT_EQ(ed.ui.RowText(5), std::string(static_cast<size_t>(ed.ui.Columns()), ' '));
    EXPECT_EQ(ed.BackgroundAt(50, 1), kWhite);
}

TEST_F(Painting, ScrollRowIntoViewPutsAFarRowOnTheFourthScreenRow) {
    Open(Rows(200));
    EXPECT_EQ(ScrollRowIntoView(kMainWindow, 20), 20); // on screen: nothing moves
    EXPECT_EQ(View.CurrentRow, 0);
    EXPECT_EQ(ScrollRowIntoView(kMainWindow, 120), 3);
    EXPECT_EQ(View.CurrentRow, 120);
    EXPECT_EQ(ed.ScreenRow(0), RowText(117));
    EXPECT_EQ(ed.ScreenRow(3), RowText(120));
    EXPECT_EQ(ScrollRowIntoView(kMainWindow, 2), 0);
    EXPECT_EQ(ed.ScreenRow(0), RowText(2));
}

TEST_F(Painting, ShowFoundTextMarksTheHitAndPutsTheCaretOnIt) {
    Open(Rows(200) + "G01X1.0Y2\n");
    ShowFoundText(kMainWindow, 200, 7, 2);
    EXPECT_EQ(View.CurrentRow, 200);
    Caret(7, 3);
    ExpectInverseSpan(3, 7, 9);
    RepaintRow(kMainWindow, 200, false);
    EXPECT_FALSE(Inverse(7, 3));
    ed.Command(IDM_NC_MODE);
    ShowFoundText(kMainWindow, 200, 7, 2); // Y2 at layout column 10
    Caret(10, 3);
    ExpectInverseSpan(3, 10, 12);
    EXPECT_EQ(std::string(View.LineBuffer), "G01X1.0Y2"); // the stored text, not the layout
}

TEST_F(Painting, RepaintRowShowsAReplacedRowAsChanged) {
    Open("N1X2\nN2\n");
    SetColors();
    RepaintRow(kMainWindow, 0, false);
    EXPECT_EQ(Colors(0, 4), "rrgg");
    ed.Command(IDM_COLOR_CHANGES);
    RepaintRow(kMainWindow, 0, false);
    EXPECT_EQ(Colors(0, 4), "kkkk");
    RepaintRow(kMainWindow, 0, true);
    EXPECT_EQ(Colors(0, 4), "eeee");
}

TEST_F(Painting, ClosingTheFileClearsTheView) {
    Open(Rows(3));
    ed.Command(IDM_CLOSE);
    for (int s = 0; s <= kLastScreenRow; ++s)
        EXPECT_EQ(ed.ScreenRow(s), "");
}

} // namespace
} // namespace vantor

namespace vantor {
namespace {

// Lines of a file as the store shows them: without line ends, at most 254 characters.
std::vector<std::string> FileLines(const std::string &content) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line.substr(0, 254));
        start = end + 1;
    }
    return lines;
}

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

TEST_F(Painting, CorpusProgramsShowTheirFirstAndLastPages) {
    for (const char *name :
         {"haas_O58215_lathe.nc", "linuxcnc_stellabee1.ngc", "okuma_OPULL.SSB"}) {
        SCOPED_TRACE(name);
        EditorSession session;
        session.OpenCorpus(name);
        Shown(session);
        std::vector<std::string> lines =
            FileLines(EditorSession::ReadFile(EditorSession::CorpusPath(name)));
        ASSERT_EQ(Store.LastRow, static_cast<RowIndex>(lines.size()));
        for (int s = 0; s <= kLastScreenRow && s < static_cast<int>(lines.size()); ++s)
            EXPECT_EQ(session.ScreenRow(s), TrimRight(lines[s].substr(0, kColumns + 1)));
        session.Key(VK_END, false, true);
        RowIndex top = View.CurrentRow - View.CaretScreenRow;
        for (int s = 0; s <= kLastScreenRow && top + s < Store.LastRow; ++s)
            EXPECT_EQ(session.ScreenRow(s),
                      TrimRight(lines[static_cast<size_t>(top + s)].substr(0, kColumns + 1)));
        session.ExpectNoSurprises();
    }
}

} // namespace
} // namespace vantor

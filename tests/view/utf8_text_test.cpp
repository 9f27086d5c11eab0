// Rows with comments in other languages: a UTF-8 file's characters shown in their cells (two
// for a wide one), the caret, the marks and every edit moving by whole characters, and the
// bytes kept as they were wherever nothing was edited.
#include "base/utf8.h"
#include "tests/view/view_test_support.h"

#include <random>

namespace vantor {
namespace {

// (ÉBAUCHE Ø12), ; Фреза 10 мм, (粗加工), (荒削り)
const std::string kFrench = "N10 (\xC3\x89"
                            "BAUCHE \xC3\x98"
                            "12)";
const std::string kRussian = "N20 ; \xD0\xA4\xD1\x80\xD0\xB5\xD0\xB7\xD0\xB0 10 \xD0\xBC\xD0\xBC";
const std::string kChinese = "N30 (\xE7\xB2\x97\xE5\x8A\xA0\xE5\xB7\xA5)";
const std::string kJapanese = "N40 (\xE8\x8D\x92\xE5\x89\x8A\xE3\x82\x8A)";
const std::string kProgram = kFrench + "\n" + kRussian + "\n" + kChinese + "\n" + kJapanese + "\n";

const std::string kRough = "\xE7\xB2\x97"; // 粗
const std::string kAdd = "\xE5\x8A\xA0";   // 加
const std::string kWork = "\xE5\xB7\xA5";  // 工
const std::string kOSlash = "\xC3\x98";    // Ø

class Utf8Text : public ViewTest {
  protected:
    void Char(char32_t code) { ed.ui.Send(WM_CHAR, static_cast<WPARAM>(code), 1); }
    std::string Chars(int screenRow) const { return ed.ui.RowCharacters(screenRow); }
    void Save() {
        ed.Key(VK_DOWN);
        ed.Command(IDM_SAVE);
    }
};

TEST_F(Utf8Text, AValidUtf8FileShowsItsCharactersAndWideOnesTakeTwoCells) {
    Open(kProgram);
    EXPECT_EQ(View.Encoding, TextEncoding::Utf8);
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(Chars(s), ed.StoreRow(s)) << "screen row " << s;
    // 粗 in columns 5 and 6, 加 in 7 and 8, 工 in 9 and 10, then ')'.
    EXPECT_EQ(ed.ui.CellAt(5, 2).code, U'\u7C97');
    EXPECT_EQ(ed.ui.CellAt(6, 2).code, 0u);
    EXPECT_EQ(ed.ui.CellAt(7, 2).code, U'\u52A0');
    EXPECT_EQ(ed.ui.CellAt(11, 2).code, U')');
    // É and Ø take one cell each.
    EXPECT_EQ(ed.ui.CellAt(5, 0).code, U'\u00C9');
    EXPECT_EQ(ed.ui.CellAt(13, 0).code, U'\u00D8');
    EXPECT_EQ(ed.ui.CellAt(16, 0).code, U')');
}

TEST_F(Utf8Text, AnyOtherFileShowsEveryByteAsALatin1Character) {
    Open("N10 (\xC9"
         "BAUCHE \xD8"
         "12)\nN20 (\xC3\x89)\xFF\n");
    EXPECT_EQ(View.Encoding, TextEncoding::Latin1);
    EXPECT_EQ(ed.ui.CellAt(5, 0).code, U'\u00C9');
    // The bytes of a UTF-8 É are two Latin-1 characters here.
    EXPECT_EQ(ed.ui.CellAt(5, 1).code, U'\u00C3');
    EXPECT_EQ(ed.ui.CellAt(6, 1).code, U'\u0089');
    ed.Key(VK_DOWN);
    ed.Key(VK_END);
    Caret(9, 1);
}

TEST_F(Utf8Text, ArrowsHomeAndEndStepOverWholeCharacters) {
    Open(kProgram);
    struct Case {
        int row;
        std::vector<int> stops; // the caret's columns from Home to End by Right
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {2, {0, 1, 2, 3, 4, 5, 7, 9, 11, 12}},
        {3, {0, 1, 2, 3, 4, 5, 7, 9, 11, 12}},
    };
    for (const Case &c : cases) {
        ed.Key(VK_HOME, false, true);
        for (int k = 0; k < c.row; ++k)
            ed.Key(VK_DOWN);
        ExpectCaretStops(ed, c.stops, c.row);
        EXPECT_EQ(ed.ui.CaretColumn(), 0);
    }
    // Down from column 6 of the French row lands on the second cell of 粗: the caret goes on
    // to the character after it.
    ed.Key(VK_HOME, false, true);
    MoveRight(6);
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN);
    Caret(7, 2);
    EXPECT_EQ(ed.ui.StatusField(STATUS_COLUMN), "8");
}

TEST_F(Utf8Text, AClickOnAWideCharacterPutsTheCaretBeforeOrAfterItWhole) {
    Open(kProgram);
    PointerEnters();
    ed.MouseDown(5, 2);
    ed.MouseUp(5, 2);
    Caret(5, 2);
    ed.MouseDown(6, 2);
    ed.MouseUp(6, 2);
    Caret(7, 2);
    ed.Type("X");
    ed.Key(VK_DOWN);
    EXPECT_EQ(ed.StoreRow(2), "N30 (" + kRough + "X" + kAdd + kWork + ")");
}

TEST_F(Utf8Text, BackspaceAndDeleteRemoveWholeCharacters) {
    Open(kProgram);
    // Delete on É, Backspace after Ø.
    MoveRight(5);
    ed.Key(VK_DELETE);
    EXPECT_EQ(Chars(0), "N10 (BAUCHE " + kOSlash + "12)");
    ed.Key(VK_END);
    for (int k = 0; k < 3; ++k)
        ed.Key(VK_LEFT);
    ed.Key(VK_BACK);
    EXPECT_EQ(Chars(0), "N10 (BAUCHE 12)");
    // Russian: Backspace at the end takes the two-byte м.
    ed.Key(VK_DOWN);
    ed.Key(VK_END);
    ed.Key(VK_BACK);
    EXPECT_EQ(Chars(1), kRussian.substr(0, kRussian.size() - 2));
    // Chinese: Delete on 加, Backspace after 粗.
    ed.Key(VK_DOWN);
    ed.Key(VK_HOME);
    MoveRight(6);
    Caret(7, 2);
    ed.Key(VK_DELETE);
    EXPECT_EQ(Chars(2), "N30 (" + kRough + kWork + ")");
    ed.Key(VK_BACK);
    EXPECT_EQ(Chars(2), "N30 (" + kWork + ")");
    Caret(5, 2);
    // Japanese: Backspace at the start of the row joins it to the Chinese row, the caret after
    // its last character.
    ed.Key(VK_DOWN);
    ed.Key(VK_HOME);
    ed.Key(VK_BACK);
    Caret(8, 2);
    EXPECT_EQ(ed.StoreRow(2), "N30 (" + kWork + ")" + kJapanese);
    Save();
    std::string saved = EditorSession::ReadFile(Store.CurrentFile);
    EXPECT_TRUE(IsValidUtf8(saved));
    EXPECT_EQ(saved, "N10 (BAUCHE 12)\n" + kRussian.substr(0, kRussian.size() - 2) + "\nN30 (" +
                         kWork + ")" + kJapanese + "\n");
}

TEST_F(Utf8Text, MarksCoverWholeCharactersAndCutAndPasteMoveThem) {
    Open(kProgram);
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN);
    MoveRight(5);
    ed.Key(VK_RIGHT, true);
    ed.Key(VK_RIGHT, true);
    SettleView(kMainWindow);
    ExpectInverseSpan(2, 5, 9); // 粗加, four cells
    ed.Command(IDM_CUT);
    EXPECT_EQ(ed.StoreRow(2), "N30 (" + kWork + ")");
    Caret(5, 2);
    ed.Key(VK_END);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRow(2), "N30 (" + kWork + ")" + kRough + kAdd);
    Caret(12, 2);
    // Copy from the French row, paste into the Japanese one.
    ed.Key(VK_UP);
    ed.Key(VK_UP);
    ed.Key(VK_HOME);
    MoveRight(13);
    for (int k = 0; k < 3; ++k)
        ed.Key(VK_RIGHT, true);
    ed.Command(IDM_COPY);
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN);
    ed.Key(VK_HOME);
    MoveRight(6);
    ed.Command(IDM_PASTE);
    EXPECT_EQ(ed.StoreRow(3), "N40 (\xE8\x8D\x92" + kOSlash + "12\xE5\x89\x8A\xE3\x82\x8A)");
    Save();
    std::string saved = EditorSession::ReadFile(Store.CurrentFile);
    EXPECT_TRUE(IsValidUtf8(saved));
    // The rows not edited keep their bytes.
    EXPECT_EQ(saved.substr(0, kFrench.size() + kRussian.size() + 2),
              kFrench + "\n" + kRussian + "\n");
}

TEST_F(Utf8Text, TypingInsertsTheBytesOfTheCharacterInTheFilesEncoding) {
    Open(kProgram);
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN);
    ed.Key(VK_END);
    ed.Key(VK_LEFT);
    Char(U'\u308A'); // り
    Char(U'\u00D8');
    Caret(14, 2);
    EXPECT_EQ(Chars(2), "N30 (" + kRough + kAdd + kWork + "\xE3\x82\x8A" + kOSlash + ")");
    // Overwrite mode replaces the whole character under the caret.
    ed.Key(VK_INSERT);
    ed.Key(VK_HOME);
    MoveRight(5);
    ed.Type("A");
    EXPECT_EQ(Chars(2), "N30 (A" + kAdd + kWork + "\xE3\x82\x8A" + kOSlash + ")");
    ed.Key(VK_INSERT);
    Save();
    std::string saved = EditorSession::ReadFile(Store.CurrentFile);
    EXPECT_EQ(saved, kFrench + "\n" + kRussian + "\nN30 (A" + kAdd + kWork + "\xE3\x82\x8A" +
                         kOSlash + ")\n" + kJapanese + "\n");
}

TEST_F(Utf8Text, ALatin1FileTakesLatin1BytesAndRefusesOtherCharactersWithABeep) {
    Open("N10 (\xC9"
         "BAUCHE)\n");
    ed.Key(VK_END);
    ed.Key(VK_LEFT);
    Char(U'\u00D8');
    int beeps = ed.ui.Beeps();
    Char(U'\u7C97');
    EXPECT_EQ(ed.ui.Beeps(), beeps + 1);
    Save();
    EXPECT_EQ(EditorSession::ReadFile(Store.CurrentFile), "N10 (\xC9"
                                                          "BAUCHE\xD8)\n");
}

TEST_F(Utf8Text, ACharacterThatWouldPassTheRowLimitIsRefusedWhole) {
    std::string row = "(" + std::string(246, 'A') + ")";
    Open(row + "\n");
    ed.Key(VK_END);
    int beeps = ed.ui.Beeps();
    Char(U'\u7C97'); // three bytes: 248 + 3 passes the limit of typing
    EXPECT_EQ(ed.ui.Beeps(), beeps + 1);
    Char(U'\u00D8'); // two bytes still fit
    EXPECT_EQ(ed.ui.Beeps(), beeps + 1);
    ed.Key(VK_DOWN);
    EXPECT_EQ(ed.StoreRow(0), row + kOSlash);
}

TEST_F(Utf8Text, SidewaysScrollingShowsTheCharactersInTheirColumns) {
    std::string row = std::string(120, 'A') + kRough + "B" + kOSlash;
    Open(row + "\n");
    ed.Key(VK_END);
    EXPECT_GT(View.HScrollColumn, 0);
    int first = View.HScrollColumn;
    // 粗 at text column 120, B at 122, Ø at 123, the caret after it at 124.
    EXPECT_EQ(ed.ui.CellAt(120 - first, 0).code, U'\u7C97');
    EXPECT_EQ(ed.ui.CellAt(122 - first, 0).code, U'B');
    EXPECT_EQ(ed.ui.CellAt(123 - first, 0).code, U'\u00D8');
    Caret(124 - first, 0);
}

TEST_F(Utf8Text, TheStatusLineAndTheViewMenuTellTheEncodingAndTheMenuChangesIt) {
    const MenuItem *item = nullptr;
    for (const MenuPopup &popup : MainMenu())
        for (const MenuItem &i : popup.items)
            if (i.id == IDM_UTF8_TEXT) {
                EXPECT_EQ(popup.text, "&View");
                item = &i;
            }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text, "&UTF-8 Text");
    Open(kProgram);
    EXPECT_EQ(ed.ui.StatusField(STATUS_ENCODING), "UTF-8");
    EXPECT_TRUE(ed.ui.IsMenuItemChecked(IDM_UTF8_TEXT));
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN);
    ed.Key(VK_END);
    ed.Command(IDM_UTF8_TEXT);
    EXPECT_EQ(View.Encoding, TextEncoding::Latin1);
    EXPECT_EQ(ed.ui.StatusField(STATUS_ENCODING), "Latin-1");
    EXPECT_FALSE(ed.ui.IsMenuItemChecked(IDM_UTF8_TEXT));
    // Every byte is a character now: 粗 is three of them, the caret moves over each.
    EXPECT_EQ(ed.ui.CellAt(5, 2).code, 0xE7u);
    EXPECT_EQ(ed.ui.CellAt(6, 2).code, 0xB2u);
    Caret(0, 2);
    ed.Key(VK_END);
    Caret(static_cast<int>(kChinese.size()), 2);
    ed.Command(IDM_UTF8_TEXT);
    EXPECT_EQ(ed.ui.StatusField(STATUS_ENCODING), "UTF-8");
    EXPECT_EQ(Chars(2), kChinese);
    // Nothing was edited: the file's bytes stay as they are.
    EXPECT_EQ(Store.Modified, 0);
    // A Latin-1 file opened next is read as Latin-1 again.
    ed.Command(IDM_UTF8_TEXT);
    Open("(\xC9)\n");
    EXPECT_EQ(ed.ui.StatusField(STATUS_ENCODING), "Latin-1");
}

TEST_F(Utf8Text, CopyAndCutPutTheCharactersOnTheDesktopsClipboardAsUtf8) {
    struct Case {
        const char *name;
        std::string file;
        std::string offered; // what Copy of columns 5..7 puts on the clipboard
    };
    const Case cases[] = {
        {"UTF-8", kChinese + "\n", kRough + kAdd + kWork},
        {"Latin-1", "N30 (\xC9\xD8\xB5)\n", "\xC3\x89\xC3\x98\xC2\xB5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.file);
        ed.Key(VK_HOME);
        MoveRight(5);
        for (int k = 0; k < 3; ++k)
            ed.Key(VK_RIGHT, true);
        ed.Command(IDM_COPY);
        EXPECT_EQ(ed.ui.ClipboardText(), c.offered);
        // Pasted back, the editor's own text comes from the block buffer as the file's bytes.
        ed.Key(VK_END);
        ed.Command(IDM_PASTE);
        ed.Key(VK_DOWN);
        EXPECT_EQ(ed.StoreRow(0),
                  c.file.substr(0, c.file.size() - 1) + c.file.substr(5, c.file.size() - 7));
        ed.Key(VK_UP);
        ed.Key(VK_HOME);
        MoveRight(5);
        ed.Key(VK_RIGHT, true);
        ed.Command(IDM_CUT);
        EXPECT_EQ(ed.ui.ClipboardText(), c.offered.substr(0, c.offered.size() / 3));
    }
}

TEST_F(Utf8Text, PasteTakesAnotherProgramsTextInTheFilesEncoding) {
    struct Case {
        const char *name;
        std::string file, clipboard;
        std::string row; // the row after Paste at column 4 (unchanged: refused with a beep)
        bool beep;
    };
    const Case cases[] = {
        {"UTF-8 file", "G0 X1\n",
         "(\xC3\x98"
         "12 " +
             kRough + ")\n",
         "G0 X(\xC3\x98"
         "12 " +
             kRough + ")1",
         false},
        {"Latin-1 file", "G0 X1\xA0\n",
         "(\xC3\x98"
         "12)",
         "G0 X(\xD8"
         "12)1\xA0",
         false},
        {"no such character in Latin-1", "G0 X1\xA0\n", "(" + kRough + ")", "G0 X1\xA0", true},
        {"several lines: the first", "G0 X1\n", "G1\nG2", "G0 XG11", false},
        {"several lines ended by CR LF", "G0 X1\n", "(" + kRough + ")\r\nG2\r\n",
         "G0 X(" + kRough + ")1", false},
        {"an empty first line", "G0 X1\n", "\nG2", "G0 X1", true},
        {"a zero byte", "G0 X1\n", std::string("G1\0G2", 5), "G0 X1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.file);
        EXPECT_FALSE(ed.ui.IsMenuItemEnabled(IDM_PASTE));
        ed.ui.SetClipboardText(c.clipboard);
        MoveRight(4);
        EXPECT_TRUE(ed.ui.IsMenuItemEnabled(IDM_PASTE));
        int beeps = ed.ui.Beeps();
        ed.Command(IDM_PASTE);
        EXPECT_EQ(ed.ui.Beeps(), beeps + (c.beep ? 1 : 0));
        ed.Key(VK_DOWN);
        EXPECT_EQ(ed.StoreRow(0), c.row);
        ed.ui.SetClipboardText("");
    }
}

TEST_F(Utf8Text, RandomEditsKeepEveryRowValidUtf8) {
    std::mt19937 random(34);
    const char32_t typed[] = {U'A',      U'1',      U' ',      U'(',     U'\u00C9',
                              U'\u0424', U'\u7C97', U'\u308A', U'\u00D8'};
    const int keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_BACK, VK_DELETE};
    for (int round = 0; round < 6; ++round) {
        EditorSession session;
        session.Open(kProgram + kProgram);
        Shown(session);
        // Half of the rounds in NC Mode, whose layout gives each byte a column.
        if (round % 2 == 1)
            session.Command(IDM_NC_MODE);
        for (int step = 0; step < 400; ++step) {
            int what = static_cast<int>(random() % 12);
            if (what < 6) {
                int key = keys[random() % std::size(keys)];
                session.Key(key, random() % 4 == 0);
            } else if (what < 10) {
                session.ui.Send(WM_CHAR, typed[random() % std::size(typed)], 1);
            } else if (what == 10) {
                session.Command(random() % 2 ? IDM_CUT : IDM_COPY);
            } else {
                session.Command(IDM_PASTE);
            }
            for (const std::string &r : session.StoreRows())
                ASSERT_TRUE(IsValidUtf8(r)) << "round " << round << " step " << step << ": " << r;
        }
        session.Key(VK_DOWN);
        session.Command(IDM_SAVE);
        EXPECT_TRUE(IsValidUtf8(EditorSession::ReadFile(Store.CurrentFile))) << "round " << round;
    }
}

} // namespace
} // namespace vantor

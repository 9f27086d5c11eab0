// Find and Replace with the dialogs' UTF-8 text: matched as bytes of the file's encoding (as
// typed in a UTF-8 file, in Latin-1 in any other), never inside a character, and the saved file
// unchanged where nothing was replaced.
#include "search/search_internal.h"
#include "tests/search/search_flows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor {
namespace {

// Comments in French, Russian, Chinese and Japanese, and a tool name with its signs.
const std::string kWorld = "N10 G0 X1 (ÉBAUCHE Ø12)\n"
                           "N20 G1 X2 ; Фреза 10 мм\n"
                           "N30 G1 Y3 (粗加工)\n"
                           "N40 G1 Z4 (荒加工 エンドミル)\n"
                           "N50 T1 (FRAISE Ø12 µm 90°)\n"
                           "N60 M30\n";

struct FindCase {
    const char *name;
    std::string file;
    std::string typed;
    RowIndex row; // -1: not found
    int column;
};

TEST(Utf8Find, TypedTextIsMatchedInTheFilesEncoding) {
    // A byte that is no UTF-8 after the first segment's 5000 rows makes the whole file Latin-1.
    std::string lateLatin1;
    for (int i = 0; i < 6000; ++i)
        lateLatin1 += "N" + std::to_string(i) + " G1\n";
    lateLatin1 += "N6000 (\xD8"
                  "12)\n";
    const FindCase cases[] = {
        {"UTF-8 file", kWorld, "Ø12", 0, 20},
        {"UTF-8, Cyrillic", kWorld, "Фреза", 1, 12},
        {"UTF-8, Chinese", kWorld, "加工", 2, 14},
        {"UTF-8, Japanese", kWorld, "エンドミル", 3, 21},
        {"UTF-8, a sign after a letter", kWorld, "µm 90°", 4, 20},
        {"UTF-8, letters beyond A to Z are not folded", kWorld, "ébauche", -1, 0},
        {"Latin-1 file",
         "N10 (\xC9"
         "BAUCHE \xD8"
         "12)\n",
         "Ø12", 0, 13},
        {"Latin-1, the UTF-8 bytes are not its text", "N10 (\xC3\x98 \xD8)\n", "Ø", 0, 8},
        {"Latin-1 decided by a late row", lateLatin1, "Ø12", 6000, 7},
    };
    for (const FindCase &c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession ed;
        OpenShown(ed, c.file);
        std::vector<Shown> seen;
        ExpectFindDialog(ed, c.typed);
        if (c.row >= 0)
            ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_DONE, &seen);
        else
            ed.ui.ExpectMessageBox(IDOK, c.typed + " not found.");
        ed.Command(IDM_FIND);
        if (c.row >= 0) {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].row, c.row);
            EXPECT_EQ(Search.HitColumn, c.column) << "the byte column of the hit";
        }
        ed.ExpectNoSurprises();
    }
}

TEST(Utf8Find, TextWithoutLatin1BytesIsNotFoundAndTheMessageSaysWhy) {
    EditorSession ed;
    OpenShown(ed, "N10 (\xC9"
                  "BAUCHE)\nN20 (粗加工)\n"); // the first row makes it Latin-1
    ExpectFindDialog(ed, "粗加工");
    ed.ui.ExpectMessageBox(IDOK, "粗加工 not found: the file is read as Latin-1, which has no 粗.");
    ed.Command(IDM_FIND);
    ed.ExpectNoSurprises();
}

struct ReplaceCase {
    const char *name;
    std::string file;
    std::string text, replacement;
    bool regularExpression;
    std::string saved; // the file after Replace All and Save
};

TEST(Utf8Replace, ReplaceAllKeepsEveryOtherByteAndEveryCharacterWhole) {
    auto replaced = [](std::string s, const std::string &from, const std::string &to) {
        for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
        return s;
    };
    const ReplaceCase cases[] = {
        {"ASCII over rows of every script", kWorld, "g1", "G01", false,
         replaced(kWorld, "G1", "G01")},
        {"Cyrillic", kWorld, "Фреза", "Сверло", false, replaced(kWorld, "Фреза", "Сверло")},
        {"Chinese into Japanese", kWorld, "粗加工", "荒削り", false,
         replaced(kWorld, "粗加工", "荒削り")},
        {"a sign", kWorld, "Ø12", "Ø16", false, replaced(kWorld, "Ø12", "Ø16")},
        {"a regular expression's dot is one character", "N1 (é)\nN2 (粗)\n", "\\(.\\)", "[$0]",
         true, "N1 [(é)]\nN2 [(粗)]\n"},
        {"a class takes whole characters", "N1 (éà)\n", "[^()N1 ]", "e", true, "N1 (ee)\n"},
        {"Latin-1 file, text and replacement in Latin-1",
         "N10 (\xC9"
         "BAUCHE \xD8"
         "12)\n",
         "Ø12", "µ16", false,
         "N10 (\xC9"
         "BAUCHE \xB5"
         "16)\n"},
    };
    for (const ReplaceCase &c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession ed;
        const std::string path = ed.Open(c.file);
        MutableSearch.RegularExpression = c.regularExpression;
        ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
        MutableSearch.SearchAction = kActionReplaceAll;
        FindReplace(kMainWindow, c.text.c_str(), c.replacement.c_str(), 0);
        ed.Command(IDM_SAVE);
        EXPECT_EQ(EditorSession::ReadFile(path), c.saved);
        ed.ExpectNoSurprises();
        ResetSearchState();
    }
}

TEST(Utf8Replace, AReplacementWithoutLatin1BytesIsRefusedAndSaysWhy) {
    EditorSession ed;
    const std::string file = "N10 (\xD8"
                             "12)\n";
    const std::string path = ed.Open(file);
    ed.ui.ExpectMessageBox(
        IDOK, "The replacement cannot be written: the file is read as Latin-1, which has no Ф.");
    MutableSearch.SearchAction = kActionReplaceAll;
    FindReplace(kMainWindow, "Ø", "Ф", 0);
    EXPECT_EQ(Store.Modified, 0);
    EXPECT_EQ(ed.StoreRow(0), "N10 (\xD8"
                              "12)");
    ed.ExpectNoSurprises();
    ResetSearchState();
}

TEST(Utf8Dialog, ATextTooLongForTheFieldKeepsWholeCharacters) {
    EditorSession ed;
    OpenShown(ed, "N10\n");
    std::string typed;
    for (int i = 0; i < 130; ++i)
        typed += "é"; // 260 bytes
    ExpectFindDialog(ed, typed);
    ed.ui.ExpectMessageBox(IDOK, " not found.");
    ed.Command(IDM_FIND);
    std::string kept(Search.SearchText);
    EXPECT_EQ(kept.size(), 254u) << "127 characters of two bytes, no half of the 128th";
    EXPECT_EQ(search_detail::WholeCharacters(kept.data(), kept.size()), kept.size());
    ResetSearchState();
}

TEST(Utf8Text, WholeCharactersCutsOnlyACharacterLeftHalf) {
    struct Case {
        std::string text;
        size_t whole;
    };
    const Case cases[] = {
        {"X1", 2},
        {"é", 2},
        {"\xC3", 0},
        {"a\xE7\xB2", 1},
        {"a\xE7\xB2\x97", 4},
        {"\xF0\x9F\x98", 0},
        {"ab\xF0\x9F\x98\x80", 6},
        // Bytes that begin no character are no cut character: they stay.
        {"\xFF", 1},
        {"a\xFF\xFF", 3},
        {"a\xC0", 2},
        {"a\xF5\x80", 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(search_detail::WholeCharacters(c.text.data(), c.text.size()), c.whole)
            << c.text.size() << " bytes";
}

} // namespace
} // namespace vantor

namespace vantor {
namespace {

// The caret stands in screen columns: a hit after a character of several bytes is still the
// one under the caret, so Find again goes on to the next.
TEST(Utf8Find, FindAgainOnTheHitShownGoesOnPastCharactersOfSeveralBytes) {
    EditorSession ed;
    OpenShown(ed, "N10 (\xC3\x89) \xC3\x98"
                  "12 \xE7\xB2\x97 \xC3\x98"
                  "12\n");
    std::vector<Shown> seen;
    for (int k = 0; k < 2; ++k) {
        ExpectFindDialog(ed, "Ø12");
        ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_DONE, &seen);
        ed.Command(IDM_FIND);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].column, 8);  // "N10 (É) " before it
    EXPECT_EQ(seen[1].column, 15); // and "Ø12 粗 ", 粗 in two cells
    ed.ExpectNoSurprises();
}

// Find reads the file as the view does: read as Latin-1 from the View menu, the UTF-8 bytes
// of Ø are two other characters.
TEST(Utf8Find, TheFileIsSearchedInTheEncodingTheViewReadsItIn) {
    {
        EditorSession ed;
        OpenShown(ed, "N10 (\xC3\x98"
                      "12) (\xD8"
                      "12)\n");
        ASSERT_EQ(View.Encoding, TextEncoding::Latin1); // not valid UTF-8: the second Ø
        ExpectFindDialog(ed, "Ø12");
        ExpectStep(ed, IDD_FIND_STEP, IDC_FIND_DONE, nullptr);
        ed.Command(IDM_FIND);
        EXPECT_EQ(Search.HitColumn, 12);
        ed.ExpectNoSurprises();
    }
    EditorSession ed;
    OpenShown(ed, "N10 (\xC3\x98"
                  "12)\n");
    ed.Command(IDM_UTF8_TEXT);
    ASSERT_EQ(View.Encoding, TextEncoding::Latin1);
    ExpectFindDialog(ed, "Ø12");
    ed.ui.ExpectMessageBox(IDOK, "Ø12 not found.");
    ed.Command(IDM_FIND);
    ed.ExpectNoSurprises();
}

} // namespace
} // namespace vantor

// The options of Find and Find and Replace: "Match case", "Whole word" and "Regular
// expression", what each finds and replaces, the groups a replacement names, a pattern that
// does not compile, and the options kept from one dialog to the next.
#include "tests/search/search_flows.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

struct Options {
    bool matchCase = false, wholeWord = false, regex = false;
};

void SetOptions(HeadlessDialog &d, Options o) {
    d.Tick(IDC_MATCH_CASE, o.matchCase);
    d.Tick(IDC_WHOLE_WORD, o.wholeWord);
    d.Tick(IDC_REGULAR_EXPRESSION, o.regex);
}

struct FindCase {
    const char *text;
    Options options;
    std::vector<std::string> hits; // "row:column:highlighted"
};

TEST(SearchOptions, FindShowsTheHitsEachOptionAllows) {
    const char *program = "N10 G01 X1.5 (x1)\nn20 g1 X10 Y1\nN30 G01X1 M30\n";
    const FindCase cases[] = {
        {"x1", {}, {"0:8:X1", "0:14:x1", "1:7:X1", "2:7:X1"}},
        {"x1", {true}, {"0:14:x1"}},
        {"X1", {false, true}, {"0:8:X1", "0:14:x1"}}, // X1.5 and (x1) but not X10 or G01X1
        {"G01", {false, true}, {"0:4:G01"}},          // G01X1 has a letter after it
        {"G0?1\\b", {false, false, true}, {"0:4:G01", "1:4:g1"}}, // not G01X1
        {"G0?1\\b", {true, false, true}, {"0:4:G01"}},
        {"X1\\d*", {false, true, true}, {"0:8:X1", "0:14:x1", "1:7:X10"}},
        {"^n\\d+", {false, false, true}, {"0:0:N10", "1:0:n20", "2:0:N30"}},
        {"\\(.*\\)", {false, false, true}, {"0:13:(x1)"}},
        {"(.*)", {}, {}}, // plain text: the parentheses are themselves
        {"y1$", {false, false, true}, {"1:11:Y1"}},
    };
    for (const FindCase &c : cases) {
        SCOPED_TRACE(c.text);
        EditorSession ed;
        OpenShown(ed, program);
        std::vector<std::string> hits;
        ed.ui.ExpectDialog(IDD_FIND, [&](HeadlessDialog &d) {
            Fill(d, IDC_FIND_TEXT, c.text);
            SetOptions(d, c.options);
            d.Click(IDOK);
        });
        for (size_t i = 0; i < c.hits.size(); ++i)
            ed.ui.ExpectDialog(IDD_FIND_STEP, [&](HeadlessDialog &d) {
                const Shown s = Now(ed);
                hits.push_back(std::to_string(s.row) + ":" + std::to_string(s.column) + ":" +
                               s.highlighted);
                d.Click(IDC_FIND_NEXT);
            });
        ed.ui.ExpectMessageBox(IDOK, c.hits.empty() ? " not found." : "Search Complete");
        ed.Command(IDM_FIND);
        EXPECT_EQ(hits, c.hits);
        ed.ExpectNoSurprises();
    }
}

struct ReplaceCase {
    const char *row;
    const char *text;
    const char *replacement;
    Options options;
    const char *result;
};

TEST(SearchOptions, ReplaceAllWithTheOptionsAndTheGroupsNamed) {
    const ReplaceCase cases[] = {
        {"G1 g1 G10", "G1", "G01", {true}, "G01 g1 G010"},
        {"G1 g1 G10", "g1", "G01", {false, true}, "G01 G01 G10"},
        {"X1.5 Y2.25", "([XY])(\\d+)\\.(\\d+)", "$1$3.$2", {false, false, true}, "X5.1 Y25.2"},
        {"X1 Y2", "(?<axis>[xy])(\\d)", "${axis}=${2}", {false, false, true}, "X=1 Y=2"},
        {"G1 X1", "g(\\d)", "G0$1 $$ $0", {false, false, true}, "G01 $ G1 X1"},
        {"N10 X1", "\\d+", "#", {false, false, true}, "N# X#"}, // after each hit's end
        {"AAA", "A*", "B", {false, false, true}, "B"},          // never an empty hit
        {"N10 X1", "^N", "M", {false, false, true}, "M10 X1"},
        {"X1 X12", "x\\d", "Q", {false, true, true}, "Q X12"},
        {"X1 (A|B) X2", "(A|B)", "C", {}, "X1 C X2"}, // plain text
    };
    for (const ReplaceCase &c : cases) {
        SCOPED_TRACE(std::string(c.row) + " / " + c.text + " / " + c.replacement);
        EditorSession ed;
        OpenShown(ed, std::string("Q\n") + c.row + "\n");
        ed.ui.ExpectDialog(IDD_FIND_REPLACE, [&](HeadlessDialog &d) {
            Fill(d, IDC_FIND_TEXT, c.text);
            Fill(d, IDC_REPLACE_TEXT, c.replacement);
            SetOptions(d, c.options);
            d.Click(IDC_REPLACE_ALL);
        });
        ed.ui.ExpectMessageBox(IDOK, "Find and Replace Complete");
        ed.Command(IDM_REPLACE);
        EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"Q", c.result}));
        ed.ExpectNoSurprises();
    }
}

TEST(SearchOptions, AGroupReplacementLongerThanTheRowIsCountedAsNotMade) {
    EditorSession ed;
    OpenShown(ed, "N1 " + std::string(240, 'Q') + "\nN2 Q\n");
    ed.ui.ExpectDialog(IDD_FIND_REPLACE, [&](HeadlessDialog &d) {
        Fill(d, IDC_FIND_TEXT, "(Q+)");
        Fill(d, IDC_REPLACE_TEXT, "$1$1");
        SetOptions(d, {false, false, true});
        d.Click(IDC_REPLACE_ALL);
    });
    ed.ui.ExpectMessageBox(IDOK, "1 replacement was made.");
    ed.ui.ExpectMessageBox(IDOK, "1 replacement was not made");
    ed.Command(IDM_REPLACE);
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"N1 " + std::string(240, 'Q'), "N2 QQ"}));
    ed.ExpectNoSurprises();
}

TEST(SearchOptions, APatternThatDoesNotCompileIsToldAndNothingIsSearched) {
    for (int dialog : {IDD_FIND, IDD_FIND_REPLACE}) {
        SCOPED_TRACE(dialog);
        EditorSession ed;
        OpenShown(ed, "N10 X1\n");
        ed.ui.ExpectDialog(dialog, [&](HeadlessDialog &d) {
            Fill(d, IDC_FIND_TEXT, "X(1");
            SetOptions(d, {false, false, true});
            d.Click(dialog == IDD_FIND ? IDOK : IDC_REPLACE_ALL);
        });
        ed.ui.ExpectMessageBox(IDOK, "The regular expression is not valid: ");
        ed.Command(dialog == IDD_FIND ? IDM_FIND : IDM_REPLACE);
        ASSERT_EQ(ed.ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ed.ui.MessageBoxes()[0].text.find("at character 4"), std::string::npos)
            << ed.ui.MessageBoxes()[0].text;
        EXPECT_EQ(ed.ui.MessageBoxes()[0].flags & MB_ICONMASK,
                  static_cast<unsigned>(MB_ICONEXCLAMATION));
        EXPECT_EQ(ed.StoreRow(0), "N10 X1");
        EXPECT_EQ(Store.Modified, 0);
        EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam);
        ed.ExpectNoSurprises();
    }
}

using KeptOptions = EditorTest;

TEST_F(KeptOptions, OffAtFirstThenKeptAndSharedByBothDialogs) {
    OpenShown(ed, "X1\n");
    std::vector<std::vector<bool>> opened;
    auto run = [&](int dialog, Options set) {
        ed.ui.ExpectDialog(dialog, [&, set](HeadlessDialog &d) {
            opened.push_back({d.GetCheck(IDC_MATCH_CASE), d.GetCheck(IDC_WHOLE_WORD),
                              d.GetCheck(IDC_REGULAR_EXPRESSION)});
            SetOptions(d, set);
            d.PressEscape(); // kept only by a search that runs
        });
        ed.Command(dialog == IDD_FIND ? IDM_FIND : IDM_REPLACE);
        ed.ui.ExpectDialog(dialog, [&, set](HeadlessDialog &d) {
            Fill(d, IDC_FIND_TEXT, "Q9");
            SetOptions(d, set);
            d.Click(dialog == IDD_FIND ? IDOK : IDC_REPLACE_ALL);
        });
        ed.ui.ExpectMessageBox(IDOK, "Q9 not found.");
        ed.Command(dialog == IDD_FIND ? IDM_FIND : IDM_REPLACE);
    };
    run(IDD_FIND, {true, false, true});
    run(IDD_FIND_REPLACE, {false, true, false});
    run(IDD_FIND, {});
    const std::vector<std::vector<bool>> expected = {
        {false, false, false}, {true, false, true}, {false, true, false}};
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(Search.MatchCase, 0);
    EXPECT_EQ(Search.WholeWord, 0);
    EXPECT_EQ(Search.RegularExpression, 0);
}

} // namespace
} // namespace vantor

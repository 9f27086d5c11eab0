// Rows that are, or would become, longer than a row can hold are left exactly as they were,
// and the user is told how many.
#include "tests/nc/nc_flows.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

std::string Repeat(const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

const ShownMessageBox *FindBox(const EditorSession &ed, const std::string &part) {
    for (const ShownMessageBox &b : ed.ui.MessageBoxes())
        if (b.text.find(part) != std::string::npos)
            return &b;
    return nullptr;
}

TEST(LongRows, RewriteThatWouldGrowPastTheRowIsLeftAlone) {
    const std::string grows = Repeat("X1 ", 80);           // 240 characters, 480 after
    const std::string fits = "X1" + std::string(250, 'A'); // 255 characters after
    const std::string over = "X1" + std::string(251, 'A'); // 256 characters after
    EditorSession ed;
    ed.Open(grows + "\n" + fits + "\n" + over + "\nX2\n");
    ed.ui.ExpectMessageBox(IDOK, "2 rows were left unchanged");
    Shift(ed, "0", "2", "X");
    EXPECT_EQ(ed.StoreRow(0), grows);
    EXPECT_EQ(ed.StoreRowType(0), 'O');
    EXPECT_EQ(ed.StoreRow(1), "X1.00" + std::string(250, 'A'));
    EXPECT_EQ(ed.StoreRow(2), over);
    EXPECT_EQ(ed.StoreRowType(2), 'O');
    EXPECT_EQ(ed.StoreRow(3), "X2.00");
    const ShownMessageBox *box = FindBox(ed, "left unchanged");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->caption, "NC Utility");
    ed.ExpectNoSurprises();
}

TEST(LongRows, RenumberThatWouldGrowPastTheRowKeepsItsPlace) {
    const std::string longRow = "N1 " + std::string(251, 'A'); // 254 characters
    EditorSession ed;
    ed.Open(longRow + "\nN2\n");
    ed.ui.ExpectMessageBox(IDOK, "1 row was left unchanged");
    Renumber(ed, {"10", "10", "9", "0", false});
    EXPECT_EQ(ed.StoreRow(0), longRow);
    EXPECT_EQ(ed.StoreRowType(0), 'O');
    EXPECT_EQ(ed.StoreRow(1), "N000000020");
    ed.ExpectNoSurprises();
}

TEST(LongRows, NoMessageWhenEveryRowFits) {
    EditorSession ed;
    ed.Open("N1 " + std::string(245, 'A') + "\n");
    Renumber(ed, {"10", "10", "4", "0", false});
    EXPECT_EQ(ed.StoreRow(0), "N0010 " + std::string(245, 'A'));
    EXPECT_EQ(ed.ui.MessageBoxes().size(), 1u); // only "Renumber Complete."
    ed.ExpectNoSurprises();
}

// A row longer than a row can hold is read only in part; none of the utilities may write
// that part back in its place.
TEST(LongRows, RowsTooLongToReadAreNeverWritten) {
    const std::string tooLong = "N1 X1 " + std::string(300, 'A');
    const std::string content = tooLong + "\nN2 X2\n";
    struct Step {
        const char *name;
        void (*run)(EditorSession &);
    };
    const Step steps[] = {
        {"renumber",
         [](EditorSession &ed) {
             ed.ui.ExpectMessageBox(IDOK, "1 row was left unchanged");
             Renumber(ed, {"10", "10", "4", "0", true});
             EXPECT_EQ(ed.StoreRow(1), "N0020 X2");
         }},
        {"strip",
         [](EditorSession &ed) {
             ed.ui.ExpectMessageBox(IDYES, "Are you sure?");
             ed.ui.ExpectMessageBox(IDOK, "1 row was left unchanged");
             ed.ui.ExpectMessageBox(IDOK, "Line numbers stripped.");
             ed.Command(IDM_STRIP);
             EXPECT_EQ(ed.StoreRow(1), "X2");
         }},
        {"shift",
         [](EditorSession &ed) {
             ed.ui.ExpectMessageBox(IDOK, "1 row was left unchanged");
             Shift(ed, "1", "1", "X");
             EXPECT_EQ(ed.StoreRow(1), "N2 X3.0");
         }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        EditorSession ed;
        std::string path = ed.Open(content);
        step.run(ed);
        EXPECT_EQ(ed.StoreRowType(0), 'O');
        ed.Command(IDM_SAVE);
        std::string saved = EditorSession::ReadFile(path);
        EXPECT_EQ(saved.substr(0, saved.find('\n')), tooLong);
        ed.ExpectNoSurprises();
    }
}

// Only a row that had a word to rewrite counts as left unchanged, wherever in the row the
// word stands; a long row without one is no news to the user.
TEST(LongRows, OnlyLongRowsWithAWordToRewriteAreReported) {
    const std::string noWord = "N1 Y1 " + std::string(300, 'A');
    const std::string wordInComment = "N2 (X1 " + std::string(300, 'A') + ")";
    const std::string wordAtTheEnd = "N3 " + std::string(300, 'A') + " X5";
    const std::string wordAtTheStart = "N4 X1 " + std::string(300, 'A');
    for (const auto &[rows, expected] : std::vector<std::pair<std::vector<std::string>, int>>{
             {{noWord, wordInComment}, 0},
             {{noWord, wordAtTheEnd}, 1},
             {{wordAtTheStart, wordAtTheEnd, noWord}, 2}}) {
        SCOPED_TRACE(expected);
        EditorSession ed;
        std::string content;
        for (const std::string &r : rows)
            content += r + "\n";
        ed.Open(content + "X2\n");
        if (expected == 1)
            ed.ui.ExpectMessageBox(IDOK, "1 row was left unchanged");
        else if (expected > 1)
            ed.ui.ExpectMessageBox(IDOK, std::to_string(expected) + " rows were left unchanged");
        Shift(ed, "1", "1", "X");
        EXPECT_EQ(ed.StoreRow(static_cast<RowIndex>(rows.size())), "X3.0");
        ed.ExpectNoSurprises();
    }
}

} // namespace
} // namespace vantor

// Renumber and Strip Line Numbers through the menu commands, their dialog and question.
#include "nc/nc_utilities.h"
#include "store/line_store.h"
#include "tests/nc/nc_flows.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

struct RenumberCase {
    const char *name;
    RenumberFields fields;
    std::vector<std::string> before, after;
};

TEST(Renumber, Examples) {
    const RenumberFields tens{"10", "10", "4", "0", false};
    const RenumberFields tensAll{"10", "10", "4", "0", true};
    const RenumberCase cases[] = {
        {"numbered and slash rows",
         tens,
         {"N1 G00", "/N5 X1.", "N20G01"},
         {"N0010 G00", "/N0020 X1.", "N0030G01"}},
        {"number all",
         tensAll,
         {"G01 X1.", "/G01", "(SETUP)", "%", "", "N7 X2"},
         {"N0010 G01 X1.", "/N0020 G01", "(SETUP)", "%", "", "N0030 X2"}},
        // Number all leaves tape marks, program numbers, o-word rows and rows with no word.
        {"number all skips rows that take no number",
         tensAll,
         {"%", "O1234", ":1234", "(CMT)", "; note", "G0 X1"},
         {"%", "O1234", ":1234", "(CMT)", "; note", "N0010 G0 X1"}},
        // Jump targets follow the blocks they name.
        {"jump targets follow",
         tens,
         {"N5 IF[#1 GT 2]GOTO7", "N6 GOTO 5", "N7 M99 P6", "GOTO 99"},
         {"N0010 IF[#1 GT 2]GOTO30", "N0020 GOTO 10", "N0030 M99 P20", "GOTO 99"}},
        {"unnumbered rows kept and use no number",
         tens,
         {"N5 G00", "G01 X1.", "/G02", "N7 X2"},
         {"N0010 G00", "G01 X1.", "/G02", "N0020 X2"}},
        {"blank before N is no line number", tens, {" N10 X1", "N3"}, {" N10 X1", "N0010"}},
        {"blank before N with number all", tensAll, {" N10 X1"}, {"N0010  N10 X1"}},
        {"NEXT has no digits", tensAll, {"NEXT", "N1"}, {"NEXT", "N0010"}},
        {"lower case n and what follows the number",
         tens,
         {"n5X1", "N1\tG0", "/n2 M5"},
         {"N0010X1", "N0020\tG0", "/N0030 M5"}},
        {"limit cycles",
         {"10", "10", "4", "30", false},
         {"N1", "N2", "N3", "N4", "N5"},
         {"N0010", "N0020", "N0030", "N0010", "N0020"}},
        {"longer number than digits is written whole",
         {"12345", "1", "2", "0", false},
         {"N1", "N2"},
         {"N12345", "N12346"}},
        {"digits 0 and 1 give no leading zeros",
         {"7", "1", "0", "0", false},
         {"N1", "N2"},
         {"N7", "N8"}},
        {"increment 0 gives one number", {"5", "0", "1", "0", false}, {"N1", "N2"}, {"N5", "N5"}},
        {"empty fields read as 0", {"", "", "", "", false}, {"N1", "N2"}, {"N0", "N0"}},
        {"increment above 32767 is used as typed",
         {"1", "50000", "1", "0", false},
         {"N1", "N2", "N3"},
         {"N1", "N50001", "N100001"}},
        {"29 digits scanned to position 30 is no line number",
         tens,
         {"N" + std::string(29, '1'), "N" + std::string(28, '1') + " X"},
         {"N" + std::string(29, '1'), "N0010 X"}},
        {"empty slash row with number all is no block", tensAll, {"/"}, {"/"}},
        // Rows that already have the numbers asked for are not rewritten: nothing is modified.
        {"numbers as asked already", tens, {"N0010 G00", "N0020 X1."}, {"N0010 G00", "N0020 X1."}},
    };
    for (const RenumberCase &c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession ed;
        ed.Open(Joined(c.before));
        Renumber(ed, c.fields);
        EXPECT_EQ(TextRows(ed), c.after);
        EXPECT_EQ(Store.Modified, c.after != c.before ? 1 : 0);
        ed.ExpectNoSurprises();
    }
}

// The look for rows that may jump goes eight bytes at a time: a jump at any place of a row,
// across a group's edge or in the row's last bytes, is still followed.
TEST(Renumber, JumpsAtEveryPlaceOfARowAreFollowed) {
    for (int pad = 0; pad < 17; ++pad) {
        SCOPED_TRACE("pad " + std::to_string(pad));
        const std::string blanks(static_cast<size_t>(pad), ' ');
        EditorSession ed;
        ed.Open(Joined({"N5 X1", "N6 X2", "N7" + blanks + "GOTO5", "N8" + blanks + "M99P6",
                        "N9" + blanks + "G0 M99 P8"}));
        Renumber(ed, {"10", "10", "0", "0", false});
        EXPECT_EQ(TextRows(ed), (std::vector<std::string>{
                                    "N10 X1", "N20 X2", "N30" + blanks + "GOTO10",
                                    "N40" + blanks + "M99P20", "N50" + blanks + "G0 M99 P40"}));
        ed.ExpectNoSurprises();
    }
}

// Segments unchanged since the load are looked at whole for jumps: a jump in one of them, in a
// row changed after the load, and in a segment with no jump at all are each found or passed.
TEST(Renumber, JumpsInLoadedAndChangedSegmentsAreFollowed) {
    std::vector<std::string> rows;
    for (int n = 1; n <= 12000; ++n)
        rows.push_back("N" + std::to_string(n) + " X" + std::to_string(n % 7));
    rows[10999] = "N11000 GOTO 3";
    EditorSession ed;
    ed.Open(Joined(rows));
    ASSERT_TRUE(WriteRowText(4, "N5 M99 P2"));
    Renumber(ed, {"10", "10", "0", "0", false});
    const std::vector<std::string> after = TextRows(ed);
    ASSERT_GE(after.size(), 12000u);
    EXPECT_EQ(after[4], "N50 M99 P20");
    EXPECT_EQ(after[10999], "N110000 GOTO 30");
    EXPECT_EQ(after[7000], "N70010 X1");
    ed.ExpectNoSurprises();
}

TEST(Renumber, SkippedRowsAreNotWrittenBack) {
    EditorSession ed;
    ed.Open("N1 G00\nG01 X1.\nNEXT\n");
    Renumber(ed, {"10", "10", "4", "0", false});
    EXPECT_EQ(ed.StoreRowType(0), 'C');
    EXPECT_EQ(ed.StoreRowType(1), 'O');
    EXPECT_EQ(ed.StoreRowType(2), 'O');
    ed.ExpectNoSurprises();
}

TEST(Renumber, ClosingMessageProgressAndStatus) {
    EditorSession ed;
    ed.Open("N1\nN2\nN3\n");
    Renumber(ed, {});
    ASSERT_FALSE(ed.ui.MessageBoxes().empty());
    const ShownMessageBox &box = ed.ui.MessageBoxes().back();
    EXPECT_EQ(box.text, "Renumber Complete.");
    EXPECT_EQ(box.caption, "NC Utility");
    EXPECT_EQ(box.flags & MB_BUTTONMASK, MB_OK);
    EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(ed.ui.StatusField(STATUS_MESSAGE), std::string(30, ' ')); // cleared at the end
    EXPECT_TRUE(ed.ui.CaretVisible());
    EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam);
    ed.ExpectNoSurprises();
}

TEST(Renumber, EnterIsOkAndDefaultsAreFilledEveryTime) {
    EditorSession ed;
    ed.Open("N5 G00\nX1\n");
    for (int run = 0; run < 2; ++run) {
        ed.ui.ExpectDialog(IDD_RENUMBER, [](HeadlessDialog &d) {
            EXPECT_EQ(d.GetText(IDC_RENUM_START), "1");
            EXPECT_EQ(d.GetText(IDC_RENUM_INCREMENT), "1");
            EXPECT_EQ(d.GetText(IDC_RENUM_DIGITS), "4");
            EXPECT_EQ(d.GetText(IDC_RENUM_LIMIT), "0");
            EXPECT_FALSE(d.GetCheck(IDC_RENUM_NUMBER_ALL));
            EXPECT_EQ(d.Focus(), IDC_RENUM_START);
            d.Tick(IDC_RENUM_NUMBER_ALL); // must not be remembered by the second opening
            d.PressEnter();
        });
        ed.ui.ExpectMessageBox(IDOK, "Renumber Complete.");
        ed.Command(IDM_RENUM);
    }
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"N0001 G00", "N0002 X1"}));
    ed.ExpectNoSurprises();
}

TEST(Renumber, CancelChangesNothing) {
    EditorSession ed;
    ed.Open("N5 G00\n");
    ed.ui.ExpectDialog(IDD_RENUMBER, [](HeadlessDialog &d) { d.Click(IDCANCEL); });
    ed.Command(IDM_RENUM);
    EXPECT_EQ(TextRows(ed), std::vector<std::string>{"N5 G00"});
    EXPECT_EQ(Store.Modified, 0);
    EXPECT_EQ(ed.StoreRowType(0), 'O');
    EXPECT_TRUE(ed.ui.CaretVisible());
    ed.ExpectNoSurprises();
}

TEST(Renumber, BlockInsideOneRowChangesNothingButStillReports) {
    EditorSession ed;
    ed.Open("N5 G00\nN6 G01\n");
    MutableView.BlockStart = {2, 0, 1};
    MutableView.BlockEnd.Clear();
    Renumber(ed, {"10", "10", "4", "0", true});
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"N5 G00", "N6 G01"}));
    ed.ExpectNoSurprises();
}

TEST(Renumber, MarkedRowsOnly) {
    EditorSession ed;
    ed.Open("N1\nN2\nN3\nN4\n");
    MutableView.BlockStart = {0, 1, 1};
    MutableView.BlockEnd = {0, 2, 2};
    Renumber(ed, {"100", "5", "1", "0", false});
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"N1", "N100", "N105", "N4"}));
    ed.ExpectNoSurprises();
}

TEST(Renumber, NumberPastTheLargestGoesBackToStart) {
    EditorSession ed;
    ed.Open("N1\nN2\nN3\n");
    EXPECT_EQ(RenumberRows(UtilityRowRange(), 1, 2147483646, false, 0, 1), 0);
    EXPECT_EQ(TextRows(ed),
              (std::vector<std::string>{"N2147483646", "N2147483647", "N2147483646"}));
    ed.ExpectNoSurprises();
}

struct StripCase {
    const char *before;
    const char *after;
};

TEST(Strip, Examples) {
    const StripCase cases[] = {
        {"N100 G01 X1.", "G01 X1."},
        {"/N100 G01", "/G01"},
        {"/2 G01", "/G01"},
        {"NEXT", "EXT"},
        {"n5X1", "X1"},
        {"G01 X1.", "G01 X1."},
        {" N10 X1", " N10 X1"},
        {"N10\t \tG0", "G0"},
        {"N", ""},
        {"/", "/"},
        {"/n7", "/"},
        {"", ""},
        {"N0010 (N20 KEPT)", "(N20 KEPT)"},
    };
    std::vector<std::string> before, after;
    for (const StripCase &c : cases)
        before.push_back(c.before), after.push_back(c.after);
    EditorSession ed;
    ed.Open(Joined(before));
    Strip(ed);
    EXPECT_EQ(TextRows(ed), after);
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_EQ(ed.StoreRowType(5), 'O'); // a row without a number is not written
    EXPECT_EQ(ed.ui.StatusField(STATUS_MESSAGE), std::string(30, ' '));
    EXPECT_TRUE(ed.ui.CaretVisible());
    ed.ExpectNoSurprises();
}

// The question says what will be stripped: the marked block, or the whole file.
TEST(Strip, QuestionAndNo) {
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked" : "no block");
        EditorSession ed;
        ed.Open("N100 G01\nN110 G00\n");
        if (marked)
            MutableView.BlockStart = MutableView.BlockEnd = {0, 1, 1};
        ed.ui.ExpectMessageBox(IDNO, "Are you sure?");
        ed.Command(IDM_STRIP);
        ASSERT_EQ(ed.ui.MessageBoxes().size(), 1u);
        const ShownMessageBox &box = ed.ui.MessageBoxes()[0];
        EXPECT_EQ(box.text, marked ? "Strip line numbers from the marked block. Are you sure?"
                                   : "Strip line numbers from the whole file. Are you sure?");
        EXPECT_EQ(box.caption, "Strip Line Numbers");
        EXPECT_EQ(box.flags & MB_BUTTONMASK, MB_YESNO);
        EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONQUESTION);
        EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"N100 G01", "N110 G00"}));
        EXPECT_EQ(Store.Modified, 0);
        EXPECT_TRUE(ed.ui.CaretVisible());
        ed.ExpectNoSurprises();
    }
}

// The blocks jumps name keep their numbers, and the summary says how many.
TEST(Strip, KeepsTheNumbersJumpsName) {
    EditorSession ed;
    ed.Open("N10 #1=0\nN20 #1=#1+1\nN30 IF[#1 LT 5] GOTO20\nN40 M99 P10\nN50 M30\n");
    ed.ui.ExpectMessageBox(IDYES, "Are you sure?");
    ed.ui.ExpectMessageBox(IDOK, "Line numbers stripped. 2 line numbers were kept because jumps "
                                 "name them.");
    ed.Command(IDM_STRIP);
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"N10 #1=0", "N20 #1=#1+1",
                                                      "IF[#1 LT 5] GOTO20", "M99 P10", "M30"}));
    ed.ExpectNoSurprises();
}

TEST(Strip, MarkedRowsOnly) {
    EditorSession ed;
    ed.Open("N1 A\nN2 B\nN3 C\n");
    MutableView.BlockStart = {0, 1, 1};
    MutableView.BlockEnd = {0, 1, 1};
    Strip(ed);
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"N1 A", "B", "N3 C"}));
    EXPECT_EQ(ed.StoreRowType(0), 'O');
    ed.ExpectNoSurprises();
}

} // namespace
} // namespace vantor

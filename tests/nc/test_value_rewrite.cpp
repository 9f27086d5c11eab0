// Shift, Scale and the absolute/incremental conversions through their dialogs: the value
// rewrite pass as the user sees it in the rows.
#include "tests/nc/nc_flows.h"
#include "view/view.h"
#include "view/view_internal.h"

#include <gtest/gtest.h>

namespace vantor {
namespace {

struct ValueCase {
    const char *name;
    int dialog;
    const char *factor;
    const char *precision;
    const char *letters;
    std::vector<std::string> before, after;
};

void RunCases(const std::vector<ValueCase> &cases) {
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.name);
        EditorSession ed;
        ed.Open(Joined(c.before));
        RunValueCommand(ed, c.dialog, c.factor, c.precision, c.letters);
        EXPECT_EQ(TextRows(ed), c.after);
        // Modified is set only by a pass that changed a row.
        EXPECT_EQ(Store.Modified, TextRows(ed) != c.before ? 1 : 0);
        ed.ExpectNoSurprises();
    }
}

TEST(ShiftScale, Examples) {
    const int SH = IDD_SHIFT, SC = IDD_SCALE;
    RunCases({
        {"shift two letters",
         SH,
         "1.5",
         "3",
         "XZ",
         {"G01 X1. Y2. Z-0.25 F10."},
         {"G01 X2.500 Y2. Z1.250 F10."}},
        {"letters ticked in any order",
         SH,
         "1.5",
         "3",
         "ZX",
         {"G01 X1. Y2. Z-0.25 F10."},
         {"G01 X2.500 Y2. Z1.250 F10."}},
        {"scale", SC, "2", "1", "X", {"X-0.75", "X.3", "X1 Y2"}, {"X-1.5", "X0.6", "X2.0 Y2"}},
        {"scale to millimetres in single precision",
         SC,
         "25.4",
         "4",
         "X",
         {"X1.", "X0.1"},
         {"X25.4000", "X2.5400"}},
        {"shift 0 only reformats", SH, "0", "2", "X", {"X1.2345", "X3"}, {"X1.23", "X3.00"}},
        {"shift 0 at 4 decimals", SH, "0", "4", "X", {"X1.", "X1.23456"}, {"X1.0000", "X1.2346"}},
        // Exact decimals: a shift by 0 leaves the value as it was, so the row is not written.
        {"exact result", SH, "0", "3", "X", {"X1234567.891"}, {"X1234567.891"}},
        {"empty factor shifts by 0", SH, "", "2", "X", {"X1.234 Y5"}, {"X1.23 Y5"}},
        {"empty factor scales to 0", SC, "", "2", "XY", {"X1.234 Y-5"}, {"X0.00 Y-0.00"}},
        {"precision 0 rounds without a point",
         SC,
         "1",
         "0",
         "X",
         {"X1.5", "X2.5", "X-0.4"},
         {"X2", "X2", "X-0"}},
        {"empty precision keeps the decimals", SH, "1", "", "X", {"X1.25"}, {"X2.25"}},
        {"empty precision keeps the point and the plus",
         SH,
         "1",
         "",
         "X",
         {"X1.", "X+2.5", "X1.5625"},
         {"X2.", "X+3.5", "X2.5625"}},
        {"empty precision adds the decimals a shift needs",
         SH,
         "0.125",
         "",
         "X",
         {"X1", "X33.00985099"},
         {"X1.125", "X33.13485099"}},
        {"comment kept",
         SH,
         ".5",
         "3",
         "X",
         {"G01 X1.0 Y2.0 (MOVE X)"},
         {"G01 X1.500 Y2.0 (MOVE X)"}},
        {"words after a comment", SH, "1", "1", "X", {"(X1) X1 (X2 X3"}, {"(X1) X2.0 (X2 X3"}},
        // A letter without a number is no address word: left as it is.
        {"letter without number left", SH, "0.5", "2", "X", {"G00 X", "X Y1"}, {"G00 X", "X Y1"}},
        {"number readings",
         SH,
         "0",
         "1",
         "X",
         {"X-.5", "X+2", "X1.2.3", "X1.5-2", "X--1"},
         {"X-0.5", "X2.0", "X1.2.3", "X1.5-2", "X--1"}},
        {"more than eighteen digits is too long and left",
         SH,
         "0",
         "1",
         "X",
         {"X0000000000000000001.5 Y"},
         {"X0000000000000000001.5 Y"}},
        {"spacing and other text kept",
         SH,
         "1",
         "1",
         "Y",
         {"N10\tG01  Y1;  X2  (Y9)  Y-1"},
         {"N10\tG01  Y2.0;  X2  (Y9)  Y-1"}},
        {"two words of one letter", SC, "10", "0", "X", {"X1 X2.5 X"}, {"X10 X25 X"}},
        // Lower-case words are the mark of a linuxcnc program, where case is ignored.
        {"lower case counts where case is ignored",
         SH,
         "1",
         "1",
         "X",
         {"N10 G01 x1.0", "x1 X1"},
         {"N10 G01 x2.0", "x2.0 X2.0"}},
        // An arc radius is a distance: scaled, never shifted.
        {"R is not shifted", SH, "1", "1", "R", {"G02 X1 R0.5"}, {"G02 X1 R0.5"}},
        {"R is scaled", SC, "2", "1", "R", {"G02 X1 R0.5"}, {"G02 X1 R1.0"}},
        {"no letter ticked changes nothing", SH, "5", "2", "", {"X1 Y2"}, {"X1 Y2"}},
        {"precision 9", SC, "3", "9", "I", {"I0.5"}, {"I1.500000000"}},
    });
}

TEST(ShiftScale, RowsWithoutSelectedWordAreNotWritten) {
    EditorSession ed;
    ed.Open("N10 G01 x1.0\n(X AXIS)\nY2\nX3\n");
    Shift(ed, "1", "2", "X");
    EXPECT_EQ(ed.StoreRowType(0), 'O');
    EXPECT_EQ(ed.StoreRowType(1), 'O');
    EXPECT_EQ(ed.StoreRowType(2), 'O');
    EXPECT_EQ(ed.StoreRowType(3), 'C');
    EXPECT_EQ(ed.StoreRow(3), "X4.00");
    ed.ExpectNoSurprises();
}

TEST(ShiftScale, StatusCursorAndCaretAfterThePass) {
    EditorSession ed;
    ed.Open("X1\n");
    Scale(ed, "2", "2", "X");
    EXPECT_EQ(ed.ui.StatusField(STATUS_MESSAGE), std::string(30, ' '));
    EXPECT_EQ(ed.ui.Cursor(), CursorKind::IBeam);
    EXPECT_TRUE(ed.ui.CaretVisible());
    ed.ExpectNoSurprises();
}

TEST(ShiftScale, CancelChangesNothing) {
    for (int dialog : {IDD_SHIFT, IDD_SCALE, IDD_ABS2INCR, IDD_INCR2ABS}) {
        SCOPED_TRACE(dialog);
        EditorSession ed;
        ed.Open("X1\n");
        ed.ui.ExpectDialog(dialog, [](HeadlessDialog &d) {
            d.Tick(LetterBoxId('X'));
            d.Click(IDCANCEL);
        });
        static const int commands[] = {IDM_SCALE, IDM_SHIFT, IDM_ABS2INCR, IDM_INCR2ABS};
        ed.Command(commands[dialog / 100 - 4]);
        EXPECT_EQ(ed.StoreRow(0), "X1");
        EXPECT_EQ(Store.Modified, 0);
        EXPECT_TRUE(ed.ui.CaretVisible());
        ed.ExpectNoSurprises();
    }
}

TEST(ShiftScale, BlockInsideOneRowChangesNothing) {
    EditorSession ed;
    ed.Open("X1\nX2\n");
    MutableView.BlockStart = {1, 0, 0};
    MutableView.BlockEnd.Clear();
    Shift(ed, "1", "2", "X");
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"X1", "X2"}));
    EXPECT_EQ(ed.StoreRowType(0), 'O');
    ed.ExpectNoSurprises();
}

TEST(Conversions, Examples) {
    const int AI = IDD_ABS2INCR, IA = IDD_INCR2ABS;
    RunCases({
        {"absolute to incremental",
         AI,
         "",
         "3",
         "XY",
         {"G01 X1. Y1.", "G01 X3.", "G01 X2.5 Y0"},
         {"G91 G01 X1.000 Y1.000", "G01 X2.000", "G01 X-0.500 Y-1.000"}},
        {"incremental to absolute",
         IA,
         "",
         "3",
         "XY",
         {"G01 X1.000 Y1.000", "G01 X2.000", "G01 X-0.500 Y-1.000"},
         {"G90 G01 X1.000 Y1.000", "G01 X3.000", "G01 X2.500 Y0.000"}},
        {"comment row neither resets nor feeds",
         AI,
         "",
         "3",
         "X",
         {"G01 X1.", "N20 (CHANGE X5)", "G01 X3."},
         {"G91 G01 X1.000", "N20 (CHANGE X5)", "G01 X2.000"}},
        {"Z starts from 0", AI, "", "1", "Z", {"Z-2", "Z-5"}, {"G91 Z-2.0", "Z-3.0"}},
        {"two words of one letter", AI, "", "3", "X", {"X1. X3."}, {"G91 X1.000 X2.000"}},
        {"two words of one letter back", IA, "", "3", "X", {"X1. X3."}, {"G90 X1.000 X4.000"}},
        {"letter without number, absolute",
         AI,
         "",
         "2",
         "X",
         {"X2", "X", "X3"},
         {"G91 X2.00", "X", "X1.00"}},
        {"letter without number, incremental",
         IA,
         "",
         "2",
         "X",
         {"X2", "X", "X3"},
         {"G90 X2.00", "X", "X5.00"}},
        {"letters kept apart",
         AI,
         "",
         "1",
         "XY",
         {"X1 Y10", "Y15 X4"},
         {"G91 X1.0 Y10.0", "Y5.0 X3.0"}},
        {"exact running position",
         IA,
         "",
         "3",
         "X",
         {"X1234567.8", "X0.011"},
         {"G90 X1234567.800", "X1234567.811"}},
        {"G90 in the range turned, G91 written",
         AI,
         "",
         "",
         "X",
         {"G90 G01 X10.", "X12.5", "X11.25"},
         {"G91 G01 X10.", "X2.5", "X-1.25"}},
        {"incremental moves after G91 are left",
         AI,
         "",
         "",
         "X",
         {"G91 X.480 L6", "X.480"},
         {"G91 X.480 L6", "X.480"}},
        {"machine moves are left",
         AI,
         "",
         "",
         "X",
         {"X5.", "G53 X-100.", "X7."},
         {"G91 X5.", "G53 X-100.", "X2."}},
    });
}

TEST(Conversions, RoundTrip) {
    // The two passes in turn give every value back exactly, and every spelling of an axis
    // written with one count of decimals; the mode word says G90 after.
    const std::vector<std::string> rows = {
        "G00 X0.00 Y0.000 Z5.0",  "G01 Z-1.0 F100", "X10.50 Y3.250",  "(PASS 2)", "X-4.75 Y3.250",
        "G03 X2.00 Y2.000 I1 J0", "Y-8.125",        "X244.72 Y0.025", "M30"};
    EditorSession ed;
    ed.Open(Joined(rows));
    AbsToIncr(ed, "", "XYZIJ");
    EXPECT_EQ(TextRows(ed)[2], "X10.50 Y3.250");
    EXPECT_EQ(TextRows(ed)[4], "X-15.25 Y0.000");
    EXPECT_EQ(TextRows(ed)[5], "G03 X6.75 Y-1.250 I1 J0"); // arc centres are distances
    IncrToAbs(ed, "", "XYZIJ");
    std::vector<std::string> expected = rows;
    expected[0] = "G90 G00 X0.00 Y0.000 Z5.0";
    EXPECT_EQ(TextRows(ed), expected);
    ed.ExpectNoSurprises();
}

TEST(Conversions, MarkedBlockStartsFromThePositionTheRowsAboveReach) {
    EditorSession ed;
    ed.Open("X5\nX7\nX8\nX20\n");
    MutableView.BlockStart = {0, 1, 1};
    MutableView.BlockEnd = {0, 2, 2};
    AbsToIncr(ed, "3", "X");
    // G91 in the first converted row, G90 where the program goes on absolute.
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"X5", "G91 X2.000", "X1.000", "G90 X20"}));
    EXPECT_EQ(ed.StoreRowType(0), 'O');
    ed.ExpectNoSurprises();
}

TEST(Conversions, BlockMarkedWithTheKeyboard) {
    EditorSession ed;
    ed.Open("X5\nX7\nX8\nX20\n");
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN, true);
    ed.Key(VK_DOWN, true); // rows 1 and 2 are marked, the caret is on row 3
    AbsToIncr(ed, "3", "X");
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"X5", "G91 X2.000", "X1.000", "G90 X20"}));
    ed.ExpectNoSurprises();
}

TEST(Conversions, ASecondPassFindsTheProgramIncrementalAndLeavesIt) {
    EditorSession ed;
    ed.Open("X5\nX7\n");
    AbsToIncr(ed, "1", "X");
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"G91 X5.0", "X2.0"}));
    ClearModified();
    AbsToIncr(ed, "1", "X");
    EXPECT_EQ(TextRows(ed), (std::vector<std::string>{"G91 X5.0", "X2.0"}));
    EXPECT_EQ(Store.Modified, 0);
    ed.ExpectNoSurprises();
}

} // namespace
} // namespace vantor

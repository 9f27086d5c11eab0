// Program Info through the whole editor on the headless platform: Ctrl+I opens it beside the
// editor, the figures read from the editor's rows (edits not yet saved included) in slices on
// its timer while the editor takes keys, the problems list taking the caret to a row, Close
// while reading, and the machine profile made on first use and edited.
#include "tests/support/editor_fixture.h"

#include "app/app.h"
#include "motion/ui/program_info.h"
#include "resources/motion_dialog_ids.h"
#include "resources/resources.h"
#include "view/view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantor {
namespace {

constexpr int kStartTimer = 1;

std::vector<std::string> AreaRows(const HeadlessDialog &d) {
    std::vector<std::string> rows;
    for (int row = 0; row < 16; ++row)
        rows.push_back(d.AreaRowText(IDC_INFO_FIGURES, row));
    return rows;
}

bool HasRowStarting(const std::vector<std::string> &rows, const std::string &start) {
    for (const std::string &row : rows)
        if (row.rfind(start, 0) == 0)
            return true;
    return false;
}

class ProgramInfoTest : public EditorTest {
  protected:
    std::string ProfilePath() const { return App.HomeDir + "/" + kMachineProfileName; }
    // Opens Program Info with Ctrl+I: the window beside the editor, or null.
    HeadlessDialog *Open() {
        ed.Key('I', false, true);
        HeadlessDialog *d = ed.ui.OpenDialog(IDD_PROGRAM_INFO);
        EXPECT_TRUE(d);
        return d;
    }
    // Opens Program Info, lets it read the program whole, then `act`.
    void Info(std::function<void(HeadlessDialog &)> act) {
        HeadlessDialog *d = Open();
        ASSERT_TRUE(d);
        d->RunTimer(kStartTimer, 1000000);
        EXPECT_FALSE(d->TimerRuns(kStartTimer));
        act(*d);
        if (!d->Ended())
            d->Click(IDC_INFO_CLOSE);
        EXPECT_FALSE(ed.ui.OpenDialog(IDD_PROGRAM_INFO));
    }
};

std::string LongProgram(int rows) {
    std::string text = "G21\n";
    for (int n = 0; n < rows; ++n)
        text += "G1 X" + std::to_string(n % 7) + " F500\n";
    return text;
}

TEST_F(ProgramInfoTest, FiguresOfTheEditedRowsAreShown) {
    ed.Open("G21 G90\nG0 X0 Y0\nG1 X10 F600\nM30\n", "part.ngc");
    // An edit not saved counts: the window reads the store, not the file. The rapid to where
    // the program starts is no move.
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN);
    ed.Key(VK_END);
    ed.Type(" Y5");
    Info([](HeadlessDialog &d) {
        std::vector<std::string> rows = AreaRows(d);
        EXPECT_EQ(rows[0], "Dialect: linuxcnc   Units: mm   Rows: 4 of 4 (read whole)");
        EXPECT_EQ(rows[3],
                  "  X (mm)               0.000      10.000               0.000      10.000");
        EXPECT_EQ(rows[4],
                  "  Y (mm)               0.000       5.000               0.000       5.000");
        EXPECT_TRUE(HasRowStarting(rows, "Path length: rapid 0.000 mm, feed 11.180 mm"));
        EXPECT_TRUE(HasRowStarting(rows, "Moves: rapid 0, linear 1, arc 0"));
        EXPECT_TRUE(HasRowStarting(rows, "Estimated cycle time (nominal): 0:00:01.1"));
        EXPECT_TRUE(HasRowStarting(rows, "Estimated cycle time (with acceleration): "));
        EXPECT_TRUE(d.ListItems(IDC_INFO_PROBLEMS).empty());
    });
}

TEST_F(ProgramInfoTest, ToolsAreListedInOrderWithTheirFirstRow) {
    ed.Open("G21\nT1 M6\nG1 X10 F600\nT2 M6\nG1 X0\nM30\n", "tools.ngc");
    Info([](HeadlessDialog &d) {
        std::vector<std::string> tools = d.ListItems(IDC_INFO_TOOLS);
        ASSERT_EQ(tools.size(), 2u);
        EXPECT_EQ(tools[0].rfind("T1   first row 2   feed length 10.000 mm", 0), 0u) << tools[0];
        EXPECT_EQ(tools[1].rfind("T2   first row 4   feed length 10.000 mm", 0), 0u) << tools[1];
    });
}

// Each way of choosing a problem takes the caret to its row; the window stays open beside the
// editor.
TEST_F(ProgramInfoTest, AChosenProblemTakesTheCaretToItsRow) {
    const std::vector<std::pair<const char *, std::function<void(HeadlessDialog &)>>> ways = {
        {"Enter", [](HeadlessDialog &d) { d.PressEnter(); }},
        {"double-click",
         [](HeadlessDialog &d) {
             d.Send(WM_COMMAND, MakeWParam(IDC_INFO_PROBLEMS, LBN_DBLCLK), 0);
         }},
        {"Go to Row", [](HeadlessDialog &d) { d.Click(IDC_INFO_GOTO); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.first);
        const auto &choose = way.second;
        ed.Open("G21\nG0 X0\nG0 X1\nG0 X2\nG1 X5\nM30\n", "nofeed.ngc");
        ASSERT_EQ(View.CurrentRow, 0);
        Info([&choose](HeadlessDialog &d) {
            std::vector<std::string> problems = d.ListItems(IDC_INFO_PROBLEMS);
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].rfind("Row 5: no-feed: ", 0), 0u) << problems[0];
            d.SelectListItem(IDC_INFO_PROBLEMS, 0);
            choose(d);
            EXPECT_FALSE(d.Ended());
            EXPECT_EQ(View.CurrentRow, 4);
        });
        ed.Command(IDM_CLOSE);
    }
}

TEST_F(ProgramInfoTest, ACharacterPastAsciiOutsideACommentIsListedWithItsRow) {
    ed.Open("G21 (\xC3\x89"
            "BAUCHE \xC3\x98"
            "12)\nG0 X0 ; \xD0\xA4\xD1\x80\xD0\xB5\xD0\xB7\xD0\xB0\n"
            "G0 X1 \xC3\xA5\nM30\n",
            "program.ngc");
    Info([](HeadlessDialog &d) {
        std::vector<std::string> problems = d.ListItems(IDC_INFO_PROBLEMS);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind("Row 3: non-ascii: ", 0), 0u) << problems[0];
    });
}

// A program with no end is a problem once it has been read whole, and none when the window
// closed while it was reading: the reading stopped there.
TEST_F(ProgramInfoTest, ClosingWhileReadingStopsTheReading) {
    ed.Open(LongProgram(60000), "long.ngc");
    for (bool closeWhileReading : {true, false}) {
        SCOPED_TRACE(closeWhileReading);
        HeadlessDialog *d = Open();
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->FireTimer(kStartTimer)); // one slice
        if (closeWhileReading) {
            EXPECT_TRUE(d->TimerRuns(kStartTimer)) << "read whole in one slice";
            d->Click(IDC_INFO_CLOSE);
            EXPECT_TRUE(d->Ended());
            EXPECT_TRUE(d->ListItems(IDC_INFO_PROBLEMS).empty());
            EXPECT_FALSE(ed.ui.OpenDialog(IDD_PROGRAM_INFO));
            continue;
        }
        d->RunTimer(kStartTimer, 1000000);
        std::vector<std::string> problems = d->ListItems(IDC_INFO_PROBLEMS);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind("Program: no-end: ", 0), 0u) << problems[0];
        d->Click(IDC_INFO_CLOSE);
    }
}

// The editor takes keys while the window reads: its figures grow slice by slice, a row typed
// meanwhile is in the text, and the figures at the end are of the text as it was edited.
TEST_F(ProgramInfoTest, TheEditorTakesKeysWhileTheWindowReads) {
    ed.Open(LongProgram(60000), "long.ngc");
    HeadlessDialog *d = Open();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->FireTimer(kStartTimer));
    std::string first = AreaRows(*d)[0];
    EXPECT_EQ(first.rfind("Dialect: linuxcnc   Units: mm   Rows: ", 0), 0u) << first;
    EXPECT_NE(first.find(" of 60001 (reading...)"), std::string::npos) << first;
    EXPECT_EQ(first.find("Rows: 0 of"), std::string::npos) << "nothing read in the first slice";
    // Keys to the editor, not to the window: row 1 gets a Y word.
    ed.Key(VK_END);
    ed.Type(" G0 Y7");
    EXPECT_EQ(ed.ScreenRow(0).rfind("G21 G0 Y7", 0), 0u) << ed.ScreenRow(0);
    EXPECT_FALSE(d->Ended());
    EXPECT_TRUE(d->TimerRuns(kStartTimer));
    ed.Key(VK_DOWN); // the row typed goes into the store
    EXPECT_EQ(ReadRowText(0).Text, "G21 G0 Y7");
    d->RunTimer(kStartTimer, 1000000);
    std::vector<std::string> rows = AreaRows(*d);
    EXPECT_EQ(rows[0], "Dialect: linuxcnc   Units: mm   Rows: 60001 of 60001 (read whole)");
    EXPECT_TRUE(HasRowStarting(rows, "  Y (mm)               0.000       7.000")) << rows[4];
    d->Click(IDC_INFO_CLOSE);
}

// Stop ends the reading where it is; the figures so far stay, and Ctrl+I reads again.
TEST_F(ProgramInfoTest, StopKeepsTheFiguresSoFar) {
    ed.Open(LongProgram(60000), "long.ngc");
    HeadlessDialog *d = Open();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->FireTimer(kStartTimer));
    d->Click(IDC_INFO_STOP);
    EXPECT_FALSE(d->TimerRuns(kStartTimer));
    EXPECT_FALSE(d->IsEnabled(IDC_INFO_STOP));
    EXPECT_NE(AreaRows(*d)[0].find("(stopped)"), std::string::npos) << AreaRows(*d)[0];
    EXPECT_TRUE(d->ListItems(IDC_INFO_PROBLEMS).empty());
    EXPECT_EQ(Open(), d); // the same window reads again
    d->RunTimer(kStartTimer, 1000000);
    EXPECT_NE(AreaRows(*d)[0].find("60001 of 60001 (read whole)"), std::string::npos);
    d->Click(IDC_INFO_CLOSE);
}

TEST_F(ProgramInfoTest, TheMachineProfileIsMadeOnFirstUseAndEditedFromTheWindow) {
    ed.Open("G21\nG0 X100\nM30\n", "rapid.ngc");
    std::filesystem::remove(ProfilePath());
    Info([this](HeadlessDialog &d) {
        EXPECT_TRUE(std::filesystem::exists(ProfilePath()));
        // 100 mm at 10000 mm/min.
        EXPECT_TRUE(HasRowStarting(AreaRows(d), "Estimated cycle time (nominal): 0:00:00.6"));
        ed.ui.ExpectDialog(IDD_MACHINE_PROFILE, [](HeadlessDialog &p) {
            EXPECT_EQ(p.GetText(IDC_PROFILE_FIRST_FIELD), "10000");
            p.Clear(IDC_PROFILE_FIRST_FIELD);
            p.Type(IDC_PROFILE_FIRST_FIELD, "1000");
            p.Click(IDC_PROFILE_OK);
        });
        d.Click(IDC_INFO_MACHINE);
        // The figures again for the new rapid rate: 100 mm at 1000 mm/min.
        d.RunTimer(kStartTimer, 1000);
        EXPECT_TRUE(HasRowStarting(AreaRows(d), "Estimated cycle time (nominal): 0:00:06.0"));
    });
    MachineProfile read;
    ASSERT_TRUE(ReadMachineProfile(ProfilePath(), read));
    EXPECT_EQ(read.RapidRate, 1000);
}

TEST_F(ProgramInfoTest, AValueThatIsNoPositiveNumberIsRefused) {
    for (const char *typed : {"", "abc", "-5", "0"}) {
        SCOPED_TRACE(typed);
        ed.Open("G21\nM30\n", "p.ngc");
        Info([this, typed](HeadlessDialog &d) {
            ed.ui.ExpectDialog(IDD_MACHINE_PROFILE, [this, typed](HeadlessDialog &p) {
                p.Clear(IDC_PROFILE_FIRST_FIELD + 3);
                p.Type(IDC_PROFILE_FIRST_FIELD + 3, typed);
                ed.ui.ExpectMessageBox(IDOK, "Enter a positive number.");
                p.Click(IDC_PROFILE_OK);
                EXPECT_FALSE(p.Ended());
                EXPECT_EQ(p.Focus(), IDC_PROFILE_FIRST_FIELD + 3);
                p.Click(IDC_PROFILE_CANCEL);
            });
            d.Click(IDC_INFO_MACHINE);
            EXPECT_FALSE(d.TimerRuns(kStartTimer)); // nothing written, nothing read again
        });
        MachineProfile read;
        ASSERT_TRUE(ReadMachineProfile(ProfilePath(), read));
        EXPECT_EQ(read.MaxRate[0], MachineProfile{}.MaxRate[0]);
        ed.Command(IDM_CLOSE);
    }
}

} // namespace
} // namespace vantor

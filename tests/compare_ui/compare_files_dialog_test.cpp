// The COMPARE FILES dialog: its look-ahead field and option, the counters it shows while the
// engine runs, Stop during a run and while idle, "Files are identical", and a file that
// cannot be read.
#include "tests/compare_ui/compare_ui_flows.h"

#include "compare/ui/compare_ui_internal.h"
#include "platform/status_line.h"

#include <algorithm>
#include <sys/stat.h>

namespace vantor {
namespace {

class CompareFilesDialogTest : public CompareUiTest {};

// "Fewest changes" off: the look-ahead pairs the lines.
void UseLookAhead(HeadlessDialog &d) {
    d.Tick(IDC_COMPARE_FEWEST, false);
    d.Click(IDC_COMPARE_FEWEST);
}

TEST_F(CompareFilesDialogTest, OpensWithLookAheadTwentyIgnoreSpacesAndTheCounterTimer) {
    ed.Open(NumberedLines(1, 5), "one.nc");
    std::string two = ed.WriteFile("two.nc", NumberedLines(1, 4));
    ExpectCompareDialog([](HeadlessDialog &d) {
        EXPECT_EQ(d.Template().caption, "COMPARE FILES");
        EXPECT_EQ(d.GetText(IDC_COMPARE_LOOK_AHEAD), "20");
        EXPECT_TRUE(d.GetCheck(IDC_COMPARE_IGNORE_SPACES));
        EXPECT_TRUE(d.TimerRuns(1));
        for (int id :
             {IDC_COMPARE_MATCHES, IDC_COMPARE_MODS, IDC_COMPARE_INSERTS, IDC_COMPARE_DELETES})
            EXPECT_EQ(d.GetText(id), "");
        // The timer shows nothing before a compare has started.
        d.FireTimer(1);
        EXPECT_EQ(d.GetText(IDC_COMPARE_MATCHES), "");
        d.Click(IDC_COMPARE_STOP);
        EXPECT_TRUE(d.Ended());
        EXPECT_FALSE(d.TimerRuns(1));
    });
    CompareWith(two);
    // Stop while idle compares nothing and shows no results.
    EXPECT_EQ(CompareUi.CompareState, kCompareIdle);
    EXPECT_EQ(Compare.LastRecord, -1);
}

TEST_F(CompareFilesDialogTest, FewestChangesIsOnGreysTheLookAheadAndKeepsTheMostLines) {
    // Thirty inserted lines: further than the look-ahead of 20 sees.
    ed.Open(NumberedLines(1, 60), "one.nc");
    std::string two = ed.WriteFile("two.nc", NumberedLines(1, 10) + NumberedLines(500, 529) +
                                                 NumberedLines(11, 60));
    for (bool fewest : {true, false}) {
        ExpectCompareDialog([&](HeadlessDialog &d) {
            EXPECT_TRUE(d.GetCheck(IDC_COMPARE_FEWEST));
            EXPECT_FALSE(d.IsEnabled(IDC_COMPARE_LOOK_AHEAD));
            UseLookAhead(d);
            EXPECT_TRUE(d.IsEnabled(IDC_COMPARE_LOOK_AHEAD));
            if (fewest) {
                d.Tick(IDC_COMPARE_FEWEST, true);
                d.Click(IDC_COMPARE_FEWEST);
                EXPECT_FALSE(d.IsEnabled(IDC_COMPARE_LOOK_AHEAD));
            }
            d.Click(IDC_COMPARE_START);
            // Greyed while the compare runs, whichever the method.
            EXPECT_EQ(d.IsEnabled(IDC_COMPARE_LOOK_AHEAD), false);
        });
        ExpectResults([](HeadlessDialog &d) { d.Click(IDC_RESULTS_EXIT); });
        CompareWith(two);
        EXPECT_EQ(Compare.FewestChanges, fewest);
        if (fewest) {
            EXPECT_EQ(Compare.Matches, 60);
            EXPECT_EQ(Compare.Inserts, 30);
            EXPECT_EQ(Compare.Mods, 0);
        } else {
            EXPECT_LT(Compare.Matches, 60);
        }
    }
}

TEST_F(CompareFilesDialogTest, StopDuringAFewestChangesRunKeepsTheRecordsSoFar) {
    ed.Open(NumberedLines(1, 3000), "one.nc");
    std::string two =
        ed.WriteFile("two.nc", NumberedLines(1, 1000) + "N0 NEW\n" + NumberedLines(1001, 2000) +
                                   NumberedLines(2100, 3000));
    MutableCompareUi.MessagePassMs = 0;
    ExpectCompareDialog([](HeadlessDialog &d) {
        d.WhilePassing([](HeadlessDialog &dialog) {
            if (dialog.Passes() == 2)
                dialog.Click(IDC_COMPARE_STOP);
        });
        d.Click(IDC_COMPARE_START);
        EXPECT_TRUE(d.Ended());
        EXPECT_LE(d.Passes(), 3);
    });
    ExpectResults([](HeadlessDialog &d) { d.Click(IDC_RESULTS_EXIT); });
    CompareWith(two);
    EXPECT_TRUE(Compare.Stopped);
    EXPECT_TRUE(Compare.FewestChanges);
    EXPECT_GE(Compare.LastRecord, 0);
    EXPECT_LT(Compare.LastRecord, 3000);
    EXPECT_EQ(Compare.Matches + Compare.Mods + Compare.Inserts + Compare.Deletes,
              Compare.LastRecord + 1);
}

TEST_F(CompareFilesDialogTest, LookAheadOutsideOneToNinetyNinePutsTwentyBack) {
    struct Case {
        std::string typed, field;
        int lookAhead;
    };
    const Case cases[] = {
        {"0", "20", 20}, {"100", "20", 20}, {"ab", "20", 20}, {"7x", "20", 20},
        {"5", "5", 5},   {"99", "99", 99},  {"1", "1", 1},    {"", "20", 20},
    };
    ed.Open(NumberedLines(1, 5), "one.nc");
    std::string two = ed.WriteFile("two.nc", "N1 G01 X1\nN9\n" + NumberedLines(2, 5));
    for (const Case &c : cases) {
        ExpectCompareDialog([&](HeadlessDialog &d) {
            UseLookAhead(d);
            d.Clear(IDC_COMPARE_LOOK_AHEAD);
            if (c.typed.empty())
                d.Send(WM_COMMAND, MakeWParam(IDC_COMPARE_LOOK_AHEAD, EN_CHANGE), 0);
            else
                d.Type(IDC_COMPARE_LOOK_AHEAD, c.typed);
            EXPECT_EQ(d.GetText(IDC_COMPARE_LOOK_AHEAD), c.field) << "typed " << c.typed;
            EXPECT_EQ(CompareUi.LookAhead, c.lookAhead) << "typed " << c.typed;
            d.Click(IDC_COMPARE_START);
        });
        ExpectResults([](HeadlessDialog &d) { d.Click(IDC_RESULTS_EXIT); });
        CompareWith(two);
        // The engine ran with the look-ahead the field shows.
        EXPECT_EQ(Compare.LookAhead, c.lookAhead) << "typed " << c.typed;
    }
}

TEST_F(CompareFilesDialogTest, IgnoreSpacesIsTheCheckBoxState) {
    ed.Open("G01 X1\nG02X2 Y3\n", "one.nc");
    std::string two = ed.WriteFile("two.nc", "G01X1\nG02 X2 Y3\n");
    // Checked: the files are the same but for blanks.
    ExpectCompareDialog();
    ed.ui.ExpectMessageBox(IDOK, "Files are identical");
    CompareWith(two);
    const ShownMessageBox &box = ed.ui.MessageBoxes().back();
    EXPECT_EQ(box.text, "Files are identical");
    EXPECT_EQ(box.caption, "Compare");
    EXPECT_EQ(box.flags, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    EXPECT_EQ(CompareUi.CompareState, kCompareIdentical);
    // Unchecked: both lines differ, and the results are shown.
    ExpectCompareDialog([](HeadlessDialog &d) {
        d.Tick(IDC_COMPARE_IGNORE_SPACES, false);
        d.Click(IDC_COMPARE_START);
    });
    ExpectResults([](HeadlessDialog &d) {
        EXPECT_EQ(Pane(d, 0), PaneRow(1, "G01 X1", " MOD  ", 1, "G01X1"));
        EXPECT_EQ(Pane(d, 1), PaneRow(2, "G02X2 Y3", " MOD  ", 2, "G02 X2 Y3"));
        d.Click(IDC_RESULTS_EXIT);
    });
    CompareWith(two);
    EXPECT_EQ(CompareUi.CompareState, kCompareDone);
}

TEST_F(CompareFilesDialogTest, CountersGrowOnTheTimerWhileTheEngineRuns) {
    ed.Open(NumberedLines(1, 400), "one.nc");
    std::string changed = NumberedLines(1, 100) + "N0 CHANGED\n" + NumberedLines(102, 400);
    std::string two = ed.WriteFile("two.nc", changed);
    MutableCompareUi.MessagePassMs = 0; // every line lets the waiting messages through
    std::vector<long> matches;
    std::string mods;
    ExpectCompareDialog([&](HeadlessDialog &d) {
        UseLookAhead(d);
        d.WhilePassing([&](HeadlessDialog &dialog) {
            if (dialog.Passes() % 50 != 0)
                return;
            EXPECT_TRUE(dialog.FireTimer(1));
            matches.push_back(std::stol(dialog.GetText(IDC_COMPARE_MATCHES)));
            mods = dialog.GetText(IDC_COMPARE_MODS);
        });
        d.Click(IDC_COMPARE_START);
        EXPECT_GE(d.Passes(), 400);
        EXPECT_FALSE(d.TimerRuns(1)); // the timer stops with the compare
    });
    ExpectResults([](HeadlessDialog &d) { d.Click(IDC_RESULTS_EXIT); });
    CompareWith(two);
    ASSERT_GE(matches.size(), 6u);
    EXPECT_EQ(matches.front(), 49);
    EXPECT_TRUE(std::is_sorted(matches.begin(), matches.end()));
    EXPECT_GT(matches.back(), 300);
    EXPECT_EQ(mods, "1");
    EXPECT_EQ(Compare.Matches, 399);
}

TEST_F(CompareFilesDialogTest, StopDuringARunKeepsTheRecordsSoFarAndShowsThem) {
    ed.Open(NumberedLines(1, 300), "one.nc");
    std::string two = ed.WriteFile("two.nc", "N0 NEW\n" + NumberedLines(1, 300));
    MutableCompareUi.MessagePassMs = 0;
    ExpectCompareDialog([](HeadlessDialog &d) {
        UseLookAhead(d);
        d.WhilePassing([](HeadlessDialog &dialog) {
            if (dialog.Passes() == 40)
                dialog.Click(IDC_COMPARE_STOP);
            // Compare again while it runs does nothing.
            if (dialog.Passes() == 20)
                dialog.Click(IDC_COMPARE_START);
        });
        d.Click(IDC_COMPARE_START);
        EXPECT_TRUE(d.Ended());
        // It stopped at the line after Stop.
        EXPECT_LE(d.Passes(), 41);
    });
    RecordIndex shownLast = -2;
    ExpectResults([&](HeadlessDialog &d) {
        shownLast = Compare.LastRecord;
        EXPECT_EQ(Pane(d, 0), PaneRow(0, "", " DEL> ", 1, "N0 NEW"));
        d.Click(IDC_RESULTS_EXIT);
    });
    CompareWith(two);
    EXPECT_TRUE(Compare.Stopped);
    EXPECT_GT(shownLast, 0);
    EXPECT_LT(shownLast, 60);
}

TEST_F(CompareFilesDialogTest, StopBeforeAnyDifferenceNeverCallsTheFilesIdentical) {
    ed.Open(NumberedLines(1, 300), "one.nc");
    std::string two = ed.WriteFile("two.nc", NumberedLines(1, 299) + "N300 CHANGED\n");
    MutableCompareUi.MessagePassMs = 0;
    ExpectCompareDialog([](HeadlessDialog &d) {
        UseLookAhead(d);
        d.WhilePassing([](HeadlessDialog &dialog) {
            if (dialog.Passes() == 10)
                dialog.Click(IDC_COMPARE_STOP);
        });
        d.Click(IDC_COMPARE_START);
    });
    ExpectResults([](HeadlessDialog &d) {
        EXPECT_EQ(Pane(d, 0), PaneRow(1, "N1 G01 X1", " <==> ", 1, "N1 G01 X1"));
        d.Click(IDC_RESULTS_EXIT);
    });
    CompareWith(two);
    EXPECT_EQ(Compare.Mods + Compare.Inserts + Compare.Deletes, 0);
    EXPECT_EQ(CompareUi.CompareState, kCompareDone);
}

TEST_F(CompareFilesDialogTest, AFileThatCannotBeReadIsNamedAndNothingIsShown) {
    ed.Open(NumberedLines(1, 3), "one.nc");
    std::string folder = ed.home + "/folder.nc";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ExpectCompareDialog();
    ed.ui.ExpectMessageBox(IDOK, folder);
    CompareWith(folder);
    const ShownMessageBox &box = ed.ui.MessageBoxes().back();
    EXPECT_EQ(box.caption, "Compare");
    EXPECT_NE(box.text.find("Is a directory"), std::string::npos) << box.text;
    EXPECT_EQ(CompareUi.CompareState, kCompareIdle);
}

TEST_F(CompareFilesDialogTest, TemplateHasThePartsControlsInTabOrder) {
    const DialogTemplate *d = FindDialogTemplate(IDD_COMPARE_FILES);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->width, 131);
    EXPECT_EQ(d->height, 190);
    std::vector<std::string> texts;
    for (const ControlTemplate &c : d->controls)
        if (c.kind == ControlKind::Label || c.kind == ControlKind::CheckBox ||
            c.kind == ControlKind::Button || c.kind == ControlKind::DefaultButton)
            texts.push_back(c.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "&Fewest changes", "Lines to ", "&Look Ahead :", "&Ignore Spaces",
                         "Matches:", "Mods    :", "Inserts  :", "Deletes :", "&Compare", "&Stop"}));
    EXPECT_TRUE(d->Find(IDC_COMPARE_LOOK_AHEAD)->notifyChanges);
    EXPECT_EQ(d->Find(IDC_COMPARE_START)->kind, ControlKind::DefaultButton);
}

} // namespace
} // namespace vantor

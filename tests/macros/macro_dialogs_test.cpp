// The Record and Play dialogs, the menu while recording, and the continuous and step runs.
#include "tests/macros/macro_test_support.h"

#include "platform/status_line.h"
#include "view/view.h"

#include <filesystem>

namespace vantor {
namespace {

namespace fs = std::filesystem;

using MacroDialogsTest = EditorTest;

bool Enabled(EditorSession &ed, int id) { return ed.ui.IsMenuItemEnabled(id); }

// Macros recorded as "type `text` at the caret", one per name.
void RecordTyping(EditorSession &ed, const std::vector<std::string> &names) {
    for (const std::string &name : names) {
        StartRecording(ed, name);
        ed.Type(name.substr(0, 1));
        ed.Key(VK_LEFT);
        ed.Command(IDM_END_RECORD);
    }
}

TEST_F(MacroDialogsTest, MenuOffersOnlyEndRecordWhileRecordingAndPlayOnlyWithMacros) {
    ed.Open("N10\nN20\n");
    EXPECT_FALSE(Enabled(ed, IDM_PLAY_MACRO)) << "no macros yet";
    EXPECT_TRUE(Enabled(ed, IDM_RECORD_MACRO));
    EXPECT_FALSE(Enabled(ed, IDM_END_RECORD));
    ed.Key(VkFunction(8));
    EXPECT_TRUE(ed.ui.DialogsRun().empty()) << "F8 of a greyed Play does nothing";

    StartRecording(ed, "first");
    EXPECT_EQ(ed.ui.StatusField(STATUS_MESSAGE), "Macro Record On...");
    EXPECT_FALSE(Enabled(ed, IDM_PLAY_MACRO));
    EXPECT_FALSE(Enabled(ed, IDM_RECORD_MACRO));
    EXPECT_TRUE(Enabled(ed, IDM_END_RECORD));
    ed.Key(VK_DOWN);
    EXPECT_EQ(ed.ui.StatusField(STATUS_MESSAGE), "Macro Record On...")
        << "keys do not overwrite it while recording";
    // The key-up of each key updated the menu state: still recording.
    EXPECT_TRUE(Enabled(ed, IDM_END_RECORD));
    EXPECT_FALSE(Enabled(ed, IDM_RECORD_MACRO));

    ed.Command(IDM_END_RECORD);
    EXPECT_EQ(Macros.MacroRecording, 0);
    EXPECT_TRUE(Enabled(ed, IDM_PLAY_MACRO));
    EXPECT_TRUE(Enabled(ed, IDM_RECORD_MACRO));
    EXPECT_FALSE(Enabled(ed, IDM_END_RECORD));
    EXPECT_TRUE(fs::exists(MacroPath(ed, "MACRO.001")));
}

TEST_F(MacroDialogsTest, RecordAsksForANameAndBeforeOverwriting) {
    ed.Open("N10\n");
    RecordTyping(ed, {"drill"});
    ed.ui.ExpectMessageBox(IDOK, "You must enter a Macro Name.");
    ed.ui.ExpectMessageBox(IDOK, "You must enter a Macro Name.");
    ed.ui.ExpectMessageBox(IDNO, "Overwrite drill with new macro?");
    ed.ui.ExpectDialog(IDD_RECORD_MACRO, [](HeadlessDialog &d) {
        EXPECT_EQ(d.ListItems(IDC_RECORD_LIST), std::vector<std::string>{"drill"});
        d.Click(IDC_RECORD);
        EXPECT_EQ(d.Focus(), IDC_MACRO_NAME);
        d.Type(IDC_MACRO_NAME, "   ");
        d.Click(IDC_RECORD);
        d.Clear(IDC_MACRO_NAME);
        d.SelectListItem(IDC_RECORD_LIST, 0);
        EXPECT_EQ(d.GetText(IDC_MACRO_NAME), "drill");
        d.Click(IDC_RECORD);
        EXPECT_FALSE(d.Ended()) << "No keeps the dialog";
        d.Click(IDCANCEL);
    });
    ed.Command(IDM_RECORD_MACRO);
    EXPECT_EQ(Macros.MacroRecording, 0);
    const auto &boxes = ed.ui.MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Record Macro");
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(boxes[2].caption, "Overwrite Macro");
    EXPECT_EQ(boxes[2].flags, MB_YESNO | MB_ICONQUESTION);

    // Yes records over it: same entry, same file, the new events.
    ShowStatusMessage(17);
    ed.ui.ExpectMessageBox(IDYES, "Overwrite drill with new macro?");
    StartRecording(ed, "drill");
    EXPECT_EQ(ed.ui.StatusField(STATUS_MESSAGE), "Macro Record On...");
    EXPECT_EQ(Macros.MacroCurrent, 0);
    ed.Type("Q");
    ed.Command(IDM_END_RECORD);
    EXPECT_EQ(Macros.MacroCount, 1);
    std::vector<FileEvent> events = FileEvents(EditorSession::ReadFile(MacroPath(ed, "MACRO.001")));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], (FileEvent{258, 'Q', 0, 1}));
}

TEST_F(MacroDialogsTest, ANameIsAtMostThirtyThreeCharacters) {
    ed.Open("N10\n");
    StartRecording(ed, std::string(40, 'k'));
    ed.Command(IDM_END_RECORD);
    std::string bytes = EditorSession::ReadFile(MacroPath(ed, "MACRO.001"));
    EXPECT_EQ(bytes.substr(0, 34), std::string(33, 'k') + '\0');
    EXPECT_EQ(Macros.MacroList[0].Name, std::string(33, 'k'));
}

TEST_F(MacroDialogsTest, PlayStartsOnTheFirstEntryAndDeletingTheLastClosesItAndGreysPlay) {
    ed.Open("N10\n");
    RecordTyping(ed, {"alpha", "beta"});
    ed.ui.ExpectMessageBox(IDYES, "Delete ");
    ed.ui.ExpectMessageBox(IDNO, "Delete ");
    ed.ui.ExpectMessageBox(IDYES, "Delete ");
    std::string first = Macros.MacroList[0].Name;
    ed.ui.ExpectDialog(IDD_PLAY_MACRO, [&](HeadlessDialog &d) {
        EXPECT_EQ(d.ListCount(IDC_PLAY_LIST), 2);
        EXPECT_EQ(d.ListSelection(IDC_PLAY_LIST), 0) << "the first entry is selected";
        d.Click(IDC_DELETE_MACRO);
        EXPECT_FALSE(d.Ended());
        EXPECT_EQ(d.ListCount(IDC_PLAY_LIST), 1);
        d.Click(IDC_DELETE_MACRO);
        EXPECT_FALSE(d.Ended()) << "No keeps it";
        d.Click(IDC_DELETE_MACRO);
        EXPECT_TRUE(d.Ended());
    });
    ed.Command(IDM_PLAY_MACRO);
    EXPECT_EQ(ed.ui.MessageBoxes()[0].text, "Delete " + first + "?");
    EXPECT_EQ(ed.ui.MessageBoxes()[0].caption, "Delete Macro");
    EXPECT_EQ(Macros.MacroCount, 0);
    EXPECT_EQ(Macros.PlayChoice, IDCANCEL);
    EXPECT_FALSE(Enabled(ed, IDM_PLAY_MACRO));
    EXPECT_TRUE(fs::is_empty(ed.home + "/MACROS"));
    EXPECT_EQ(ed.StoreRow(0), "baN10") << "nothing was played";
}

TEST_F(MacroDialogsTest, EveryPlayButtonIsPressedWithAltAndItsLetter) {
    const DialogTemplate *t = FindDialogTemplate(IDD_PLAY_MACRO);
    ASSERT_NE(t, nullptr);
    static std::vector<int> pressed;
    pressed.clear();
    HeadlessDialog d(
        *t,
        [](DialogView &, unsigned message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message == WM_COMMAND)
                pressed.push_back(LowWord(wParam));
            return 0;
        },
        ed.ui);
    const std::pair<char, int> keys[] = {{'r', IDC_RUN_CONTINUOUSLY},
                                         {'S', IDC_STEP_THROUGH},
                                         {'d', IDC_DELETE_MACRO},
                                         {'C', IDCANCEL}};
    for (const auto &[letter, id] : keys) {
        pressed.clear();
        EXPECT_TRUE(d.PressAlt(letter)) << letter;
        EXPECT_EQ(pressed, std::vector<int>{id}) << letter;
    }
}

TEST_F(MacroDialogsTest, RecordDialogDeletesTheSelectedMacroAndKeepsTheListInStep) {
    ed.Open("N10\n");
    RecordTyping(ed, {"one", "two", "three"});
    std::string doomed = Macros.MacroList[1].Name;
    ed.ui.ExpectMessageBox(IDYES, "Delete " + doomed + "?");
    ed.ui.ExpectDialog(IDD_RECORD_MACRO, [&](HeadlessDialog &d) {
        d.SelectListItem(IDC_RECORD_LIST, 1);
        EXPECT_EQ(d.GetText(IDC_MACRO_NAME), doomed);
        d.Click(IDC_DELETE_MACRO);
        EXPECT_FALSE(d.Ended());
        std::vector<std::string> shown = d.ListItems(IDC_RECORD_LIST);
        ASSERT_EQ(shown.size(), 2u);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(shown[static_cast<size_t>(i)], Macros.MacroList[static_cast<size_t>(i)].Name);
        d.Click(IDCANCEL);
    });
    ed.Command(IDM_RECORD_MACRO);
    EXPECT_EQ(Macros.MacroCount, 2);
    EXPECT_EQ(FindMacro(doomed), -1);
}

// ---- runs ----------------------------------------------------------------------------------

std::string Rows(int n) {
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "N" + std::to_string((i + 1) * 10) + " X1\n";
    return text;
}

TEST_F(MacroDialogsTest, AContinuousRunThatMovesDownStopsAfterTheLastRow) {
    std::string path = ed.Open(Rows(30));
    for (int i = 0; i < 5; ++i)
        ed.Key(VK_DOWN);
    StartRecording(ed, "mark");
    ed.Key(VK_HOME);
    ed.Type("W ");
    ed.Key(VK_DOWN);
    ed.Command(IDM_END_RECORD);

    ContinuousRun run = PlayContinuously(ed, 0, 1000);
    EXPECT_TRUE(run.endedByItself);
    EXPECT_EQ(run.ticks, 25) << "rows 7 to 30, then the caret is past the last row";
    EXPECT_EQ(Store.LastRow, 30);
    EXPECT_EQ(View.CurrentRow, 30);
    ed.Command(IDM_SAVE);
    std::string expected;
    for (int i = 0; i < 30; ++i)
        expected += std::string(i >= 5 ? "W " : "") + "N" + std::to_string((i + 1) * 10) + " X1\n";
    EXPECT_EQ(EditorSession::ReadFile(path), expected);
}

TEST(MacroRuns, AContinuousRunThatNeverMovesTheCaretRunsAndPaintsUntilStopOrEsc) {
    for (bool escape : {false, true}) {
        EditorSession ed;
        ed.Open(Rows(3));
        StartRecording(ed, "stay");
        ed.Key(VK_HOME);
        ed.Type("x");
        ed.Command(IDM_END_RECORD);
        ContinuousRun run = PlayContinuously(ed, 0, 40, escape);
        EXPECT_FALSE(run.endedByItself);
        EXPECT_EQ(run.ticks, 40);
        EXPECT_EQ(ed.StoreRow(0), std::string(41, 'x') + "N10 X1");
        EXPECT_EQ(ed.ScreenRow(0), std::string(41, 'x') + "N10 X1") << "the view kept up";
        ed.ExpectNoSurprises();
    }
}

TEST_F(MacroDialogsTest, AContinuousRunFromTheFinalRowReplaysNothing) {
    ed.Open(Rows(3));
    StartRecording(ed, "stay");
    ed.Type("x");
    ed.Command(IDM_END_RECORD);
    ed.Key(VK_END, false, true);
    ContinuousRun run = PlayContinuously(ed, 0, 10);
    EXPECT_TRUE(run.endedByItself);
    EXPECT_EQ(run.ticks, 1);
    EXPECT_EQ(ed.StoreRow(3), "");
}

TEST_F(MacroDialogsTest, StepReplaysOncePerPressOnTheEntryChosen) {
    ed.Open(Rows(6));
    RecordTyping(ed, {"a", "b"});
    ed.Key(VK_DOWN);
    ed.Key(VK_HOME);
    int b = FindMacro("b");
    PlaySteps(ed, b, 3);
    EXPECT_EQ(Macros.MacroCurrent, b);
    EXPECT_EQ(ed.StoreRow(1), "bbbN20 X1");
}

} // namespace
} // namespace vantor

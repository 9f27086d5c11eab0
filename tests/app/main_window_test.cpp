// The main window: menu, accelerators, menu state, display switches, geometry, status line,
// help and About.
#include "app/app.h"
#include "app/main_window.h"
#include "app/status_line.h"
#include "colors/color_table.h"
#include "colors/colors_internal.h"
#include "macros/macro_state.h"
#include "macros/macros_internal.h"
#include "resources/input_filter.h"
#include "tests/support/editor_fixture.h"
#include "view/view.h"

#include <functional>
#include <map>

namespace vantor {
namespace {

const MenuItem *FindItem(int id) {
    for (const MenuPopup &p : MainMenu())
        for (const MenuItem &i : p.items)
            if (i.id == id)
                return &i;
    return nullptr;
}

TEST(Menu, PopupsAndItemTexts) {
    std::vector<std::string> popups;
    for (const MenuPopup &p : MainMenu())
        popups.push_back(p.text);
    EXPECT_EQ(popups, (std::vector<std::string>{"&File", "&Edit", "&View", "&NC Utils", "&Macros",
                                                "&Help"}));
    const std::map<int, std::string> texts = {
        {1001, "&Open...\tCtrl+O"},
        {1035, "&Close"},
        {1002, "&Save...\tCtrl+S"},
        {1003, "Save &As..."},
        {1004, "&Merge..."},
        {1005, "&Print"},
        {1006, "Compa&re\tF6"},
        {1007, "E&xit"},
        {1008, "Cu&t\tCtrl+X"},
        {1009, "&Copy\tCtrl+C"},
        {1010, "&Paste\tCtrl+V"},
        {1011, "&Delete\tDel"},
        {1012, "Find and R&eplace...\tCtrl+H"},
        {1013, "Move To Ro&w..."},
        {1014, "Move To &Line Number..."},
        {1015, "&Find...\tCtrl+F"},
        {1016, "&Set Colors..."},
        {1017, "&Enable Colors\tF3"},
        {1018, "Color Edit Changes \tF4"},
        {1019, "&NC Mode\tF7"},
        {1020, "&Renumber..."},
        {1021, "Strip &Line Numbers"},
        {1022, "&Shift..."},
        {1023, "S&cale..."},
        {1024, "&Incremental to Absolute..."},
        {1025, "&Absolute to Incremental..."},
        {1026, "&Play...\tF8"},
        {1027, "&Record..."},
        {1028, "&End Record"},
        {1037, "Help &Contents"},
        {1039, "&Help on Help"},
        {1040, "&Technical Support"},
        {1041, "&About..."},
    };
    for (const auto &[id, text] : texts) {
        const MenuItem *item = FindItem(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->text, text);
    }
    EXPECT_TRUE(FindItem(IDM_ENABLE_COLORS)->checked);
    EXPECT_TRUE(FindItem(IDM_END_RECORD)->greyed);
    EXPECT_EQ(FindItem(IDM_BACKSPACE), nullptr);
}

TEST(Menu, HelpStringsAsTheyStand) {
    EXPECT_EQ(HelpString(1001), "Open an exsiting file");
    EXPECT_EQ(HelpString(1017), "Enable or disable colors");
    EXPECT_EQ(HelpString(1401), "File operations");
    EXPECT_EQ(HelpString(1407), "Help Utilites");
    for (const MenuPopup &p : MainMenu()) {
        EXPECT_FALSE(HelpString(p.helpId).empty()) << p.text;
        for (const MenuItem &i : p.items)
            if (i.id) {
                EXPECT_FALSE(HelpString(i.id).empty()) << i.text;
            }
    }
}

TEST(Accelerators, Table) {
    struct Case {
        int key;
        bool ctrl, shift;
        int command;
    };
    const Case cases[] = {
        {'O', true, false, IDM_OPEN},
        {'S', true, false, IDM_SAVE},
        {VkFunction(6), false, false, IDM_COMPARE},
        {'X', true, false, IDM_CUT},
        {VK_DELETE, false, true, IDM_CUT},
        {'C', true, false, IDM_COPY},
        {VK_INSERT, true, false, IDM_COPY},
        {'V', true, false, IDM_PASTE},
        {VK_INSERT, false, true, IDM_PASTE},
        {VK_DELETE, false, false, IDM_DELETE},
        {'F', true, false, IDM_FIND},
        {'H', true, false, IDM_REPLACE},
        {VkFunction(3), false, false, IDM_ENABLE_COLORS},
        {VkFunction(4), false, false, IDM_COLOR_CHANGES},
        {VkFunction(7), false, false, IDM_NC_MODE},
        {VkFunction(8), false, false, IDM_PLAY_MACRO},
        {VK_BACK, false, false, IDM_BACKSPACE},
        {VK_INSERT, false, false, 0},
        {'X', false, false, 0},
        {VK_DELETE, true, false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchAccelerator(c.key, c.ctrl, c.shift), c.command) << c.key;
}

TEST(InputFilterTest, ControlStrings) {
    InputFilter digits = ParseControlString("@LIMIT(9)@INCLUDE(0123456789)@3D5");
    bool refused = false;
    EXPECT_EQ(digits.Type("", "12a3456789012", &refused), "123456789");
    EXPECT_TRUE(refused);
    EXPECT_FALSE(digits.beep);

    InputFilter range = ParseControlString("@LIMIT(1)@INCLUDE(0123456789)@RNG(0,9)@BEEP");
    EXPECT_TRUE(range.beep);
    EXPECT_EQ(range.Type("", "7", &refused), "7");
    EXPECT_FALSE(refused);
    EXPECT_EQ(range.Type("7", "8", &refused), "7");
    EXPECT_TRUE(refused);

    InputFilter rowRange =
        ParseControlString("@RNG(1,50)@MBOX(Row Number must be between 1 and :Move to Row)");
    EXPECT_EQ(rowRange.Type("", "60", &refused), "6");
    EXPECT_EQ(rowRange.mboxText, "Row Number must be between 1 and ");
    EXPECT_EQ(rowRange.mboxCaption, "Move to Row");

    InputFilter any = ParseControlString("");
    EXPECT_EQ(any.Type("ab", "c d", &refused), "abc d");
    EXPECT_FALSE(refused);
}

TEST(StatusLine, MessagesAndTitles) {
    EXPECT_STREQ(StatusMessageText(7), std::string(30, ' ').c_str());
    EXPECT_STREQ(StatusMessageText(17), "Edit Mode...");
    EXPECT_STREQ(StatusMessageText(9), "Renumbering file...");
    EXPECT_STREQ(StatusMessageText(19), "NO FURTHER DIFFERENCES");
    EXPECT_STREQ(StatusMessageText(22), "View-Only Mode...");
    EXPECT_STREQ(StatusMessageText(23), "");
    EXPECT_EQ(FormatFileTitle(""), std::string(45, ' '));
    EXPECT_EQ(FormatFileTitle("part.nc"), "part.nc");
    std::string longTitle(45, 'a');
    EXPECT_EQ(FormatFileTitle(longTitle), std::string(37, 'a') + "..");
    EXPECT_EQ(FormatFileTitle(std::string(39, 'b')), std::string(39, 'b'));
    EXPECT_EQ(FormatFileTitle(std::string(40, 'b')), std::string(37, 'b') + "..");
}

class MainWindowTest : public EditorTest {
  protected:
    bool Enabled(int id) const { return ed.ui.IsMenuItemEnabled(id); }
};

TEST_F(MainWindowTest, MenuStateWithoutAFile) {
    ed.Start();
    for (int id : {1002, 1035, 1004, 1003, 1008, 1009, 1010, 1011, 1012, 1020, 1025,
                   1018, 1005, 1006, 1015, 1013, 1014, 1017, 1026, 1027, 1028})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {1001, 1007, 1016, 1019, 1037, 1039, 1040, 1041})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(ed.ui.IsMenuItemChecked(IDM_ENABLE_COLORS));
}

TEST_F(MainWindowTest, MenuStateWithAFile) {
    ed.Open("N10 X1.\nN20 X2.\n");
    for (int id : {1002, 1035, 1004, 1003, 1011, 1012, 1020, 1021, 1022, 1023,
                   1024, 1025, 1018, 1005, 1006, 1015, 1013, 1014, 1017, 1027})
        EXPECT_TRUE(Enabled(id)) << id;
    for (int id : {1008, 1009, 1010, 1026, 1028})
        EXPECT_FALSE(Enabled(id)) << id;
    // A marked block enables Cut and Copy; after Copy, Paste too.
    ed.Key(VK_DOWN, true);
    UpdateMenuState(kMainWindow);
    EXPECT_TRUE(Enabled(IDM_CUT));
    EXPECT_TRUE(Enabled(IDM_COPY));
    EXPECT_FALSE(Enabled(IDM_PASTE));
    ed.Command(IDM_COPY);
    EXPECT_TRUE(Enabled(IDM_PASTE));
}

// The menu is brought up to date only when a fact it shows changed: facts that come back to
// an earlier state after the undo items alone were brought up to date still show truly.
TEST_F(MainWindowTest, MenuStateFollowsFactsThatComeBack) {
    ed.Open("N10 X1.\nN20 X2.\n");
    struct Step {
        const char *name;
        std::function<void()> act;
        bool undo, redo, cut;
    };
    const Step steps[] = {
        {"typed", [&] { ed.Type("A"); }, true, false, false},
        {"undone from the menu", [&] { ed.Command(IDM_UNDO); }, false, true, false},
        {"redone from the menu", [&] { ed.Command(IDM_REDO); }, true, false, false},
        {"undone again", [&] { ed.Command(IDM_UNDO); }, false, true, false},
        {"block marked", [&] { ed.Key(VK_DOWN, true); }, false, true, true},
        {"block gone", [&] { ed.Key(VK_UP); }, false, true, false},
        {"redone", [&] { ed.Command(IDM_REDO); }, true, false, false},
        {"block marked again", [&] { ed.Key(VK_DOWN, true); }, true, false, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        EXPECT_EQ(Enabled(IDM_UNDO), step.undo);
        EXPECT_EQ(Enabled(IDM_REDO), step.redo);
        EXPECT_EQ(Enabled(IDM_CUT), step.cut);
    }
}

TEST_F(MainWindowTest, MenuStateViewOnly) {
    std::string path = ed.WriteFile("part.nc", "N10 X1.\n");
    ed.Start({"V", path});
    EXPECT_EQ(Store.ViewOnly, 1);
    for (int id : {1002, 1004, 1003, 1008, 1009, 1010, 1011, 1012, 1020, 1021, 1022, 1023, 1024,
                   1025, 1018, 1026, 1027, 1028})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {1001, 1035, 1005, 1006, 1015, 1013, 1014, 1017})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST_F(MainWindowTest, MenuStateWhileRecording) {
    ed.Open("N10 X1.\n");
    MutableMacros.MacroRecording = 1;
    MutableMacros.MacroCount = 1;
    UpdateMenuState(kMainWindow);
    EXPECT_TRUE(Enabled(IDM_END_RECORD));
    EXPECT_FALSE(Enabled(IDM_RECORD_MACRO));
    EXPECT_FALSE(Enabled(IDM_PLAY_MACRO));
    MutableMacros.MacroRecording = 0;
    UpdateMenuState(kMainWindow);
    EXPECT_FALSE(Enabled(IDM_END_RECORD));
    EXPECT_TRUE(Enabled(IDM_RECORD_MACRO));
    EXPECT_TRUE(Enabled(IDM_PLAY_MACRO));
}

TEST_F(MainWindowTest, ViewOnlyIgnoresTypingAndDeleting) {
    std::string path = ed.WriteFile("part.nc", "N10 X1.\nN20 X2.\n");
    ed.Start({"V", path});
    ed.Type("ABC");
    ed.Key(VK_DELETE);
    ed.Key(VK_BACK);
    ed.Key(VK_DOWN);
    EXPECT_EQ(View.CurrentRow, 1);
    EXPECT_EQ(ed.StoreRow(0), "N10 X1.");
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(MainWindowTest, ColorSwitchesAreExclusive) {
    ed.Open("N10 X1.\n");
    MutableColorTable[23].Color = 0x0000FF; // X
    SaveSettings();
    ed.Key(VkFunction(4)); // edit changes on, colours off
    EXPECT_EQ(View.ColorChanges, 1);
    EXPECT_EQ(View.ColorsEnabled, 0);
    EXPECT_TRUE(ed.ui.IsMenuItemChecked(IDM_COLOR_CHANGES));
    EXPECT_FALSE(ed.ui.IsMenuItemChecked(IDM_ENABLE_COLORS));
    EXPECT_EQ(ColorTable[23].Color, 0u);
    ed.Key(VkFunction(3)); // colours back on, reloaded from the settings file
    EXPECT_EQ(View.ColorChanges, 0);
    EXPECT_EQ(View.ColorsEnabled, 1);
    EXPECT_EQ(ColorTable[23].Color, 0x0000FFu);
    EXPECT_TRUE(ed.ui.IsMenuItemChecked(IDM_ENABLE_COLORS));
    EXPECT_FALSE(ed.ui.IsMenuItemChecked(IDM_COLOR_CHANGES));
    ed.Key(VkFunction(3)); // colours off
    EXPECT_EQ(View.ColorsEnabled, 0);
    EXPECT_FALSE(ed.ui.IsMenuItemChecked(IDM_ENABLE_COLORS));
    ed.Key(VkFunction(4)); // from neither: edit changes on
    EXPECT_EQ(View.ColorChanges, 1);
    ed.Key(VkFunction(4)); // and off again
    EXPECT_EQ(View.ColorChanges, 0);
    EXPECT_EQ(View.ColorsEnabled, 0);
    ed.Key(VkFunction(7));
    EXPECT_EQ(View.NcMode, 1);
    EXPECT_TRUE(ed.ui.IsMenuItemChecked(IDM_NC_MODE));
    ed.Key(VkFunction(7));
    EXPECT_EQ(View.NcMode, 0);
}

TEST_F(MainWindowTest, GeometryFollowsTheWindowAndStaysAtLeastOneCell) {
    ed.Open("N10 X1.\n");
    EXPECT_EQ(View.ScreenColumns, 800 / 8);
    EXPECT_EQ(View.LastScreenRow, 600 / 16 - 3);
    ed.ui.Resize(5, 10);
    EXPECT_EQ(View.ScreenColumns, 1);
    EXPECT_EQ(View.LastScreenRow, 1);
    ed.ui.Resize(400, 320);
    EXPECT_EQ(View.ScreenColumns, 50);
    EXPECT_EQ(View.LastScreenRow, 17);
}

TEST(MainWindow, TypingOnTheFinalRowGetsANewFinalRowWhenWrittenBack) {
    // A command, a repaint and the loss of focus all write the row back.
    const std::pair<unsigned, WPARAM> triggers[] = {
        {WM_COMMAND, IDM_NC_MODE}, {WM_PAINT, 0}, {WM_KILLFOCUS, 0}};
    for (const auto &[message, wParam] : triggers) {
        EditorSession session;
        session.Open("A\n");
        session.Key(VK_DOWN);
        session.Type("M30");
        EXPECT_EQ(Store.PendingRow, 1);
        session.ui.Send(message, wParam, 0);
        EXPECT_EQ(Store.PendingRow, -1) << message;
        EXPECT_EQ(Store.LastRow, 2) << message;
        EXPECT_EQ(session.StoreRow(1), "M30");
        EXPECT_EQ(session.StoreRow(2), "");
        session.Key(VK_DOWN); // the caret can go on to the new final row
        EXPECT_EQ(View.CurrentRow, 2) << message;
        session.ExpectNoSurprises();
    }
}

TEST_F(MainWindowTest, MenuHelpShowsInTheMessageField) {
    ed.Start();
    ed.ui.Send(WM_MENUSELECT, IDM_OPEN, 0);
    EXPECT_EQ(ed.ui.StatusField(STATUS_MESSAGE), "Open an exsiting file");
    ed.ui.Send(WM_MENUSELECT, 1401, 0);
    EXPECT_EQ(ed.ui.StatusField(STATUS_MESSAGE), "File operations");
}

TEST_F(MainWindowTest, StatusLineFollowsTheCaretAndOverwrite) {
    ed.Open("N10 X1.\nN20 X2.\n");
    ed.Key(VK_DOWN);
    ed.Key(VK_RIGHT);
    ed.Key(VK_RIGHT);
    EXPECT_EQ(ed.ui.StatusField(STATUS_ROW), "2");
    EXPECT_EQ(ed.ui.StatusField(STATUS_COLUMN), "3");
    EXPECT_EQ(ed.ui.StatusField(STATUS_OVR), "    ");
    ed.Key(VK_INSERT);
    EXPECT_EQ(ed.ui.StatusField(STATUS_OVR), " OVR");
    ed.Key(VK_INSERT);
    EXPECT_EQ(ed.ui.StatusField(STATUS_OVR), "    ");
}

TEST_F(MainWindowTest, LongFileTitleIsShortened) {
    std::string name(45, 'p');
    ed.Open("X1\n", name);
    EXPECT_EQ(ed.ui.StatusField(STATUS_TITLE), std::string(37, 'p') + "..");
}

TEST_F(MainWindowTest, HelpCommandsOpenTheViewer) {
    ed.Start();
    ed.Command(IDM_HELP_CONTENTS);
    ed.Command(IDM_TECH_SUPPORT);
    ed.Command(IDM_HELP_ON_HELP);
    const auto &requests = ed.ui.HelpRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].topic, HelpTopic::Contents);
    EXPECT_EQ(requests[0].file, App.HelpFile);
    EXPECT_EQ(requests[1].topic, HelpTopic::Section);
    EXPECT_EQ(requests[1].section, 54);
    EXPECT_EQ(requests[2].topic, HelpTopic::HelpOnHelp);
}

TEST_F(MainWindowTest, AboutBoxShowsTheVersion) {
    ed.Start();
    std::string version;
    ed.ui.ExpectDialog(IDD_ABOUT, [&](HeadlessDialog &d) {
        version = d.GetText(102);
        d.PressEnter();
    });
    ed.Command(IDM_ABOUT);
    EXPECT_EQ(version, "Ver 2.14");
}

TEST_F(MainWindowTest, ADialogThatCannotShowSaysSo) {
    ed.Start();
    ed.ui.FailNextDialog();
    ed.ui.ExpectMessageBox(IDOK, "Unable to display view");
    ed.Command(IDM_ABOUT);
    ASSERT_FALSE(ed.ui.MessageBoxes().empty());
    EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "System Error");
}

TEST_F(MainWindowTest, MouseTimerRates) {
    ed.Open("N10 X1.\n");
    ed.MouseDown(2, 0);
    EXPECT_EQ(ed.ui.Timers().at(1), 50);
    ed.MouseUp(2, 0);
    EXPECT_EQ(ed.ui.Timers().at(1), 1000);
}

} // namespace
} // namespace vantor

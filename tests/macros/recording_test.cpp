// What a recording holds and what its replay does: every keystroke acts once on replay,
// whatever the editor sends itself while it handles one.
#include "tests/macros/macro_test_support.h"

#include "app/app.h"
#include "app/app_internal.h"
#include "view/view.h"

namespace vantor {
namespace {

using RecordingTest = EditorTest;

constexpr const char *kFourSameRows = "N10 G01 X1.5\nN10 G01 X1.5\nN10 G01 X1.5\nN10 G01 X1.5\n";

struct Keystrokes {
    const char *label;
    std::function<void(EditorSession &)> press;
    friend void PrintTo(const Keystrokes &k, std::ostream *out) { *out << k.label; }
};

// The caret goes to row `row`, column 0.
void GoToRow(EditorSession &ed, int row) {
    ed.Key(VK_HOME, false, true);
    for (int i = 0; i < row; ++i)
        ed.Key(VK_DOWN);
    ed.Key(VK_HOME);
}

class ReplayEqualsRecording : public ::testing::TestWithParam<Keystrokes> {
  protected:
    void TearDown() override { ed.ExpectNoSurprises(); }
    EditorSession ed;
};

TEST_P(ReplayEqualsRecording, OnAnotherRow) {
    ed.Open(kFourSameRows);
    StartRecording(ed, "edit");
    GetParam().press(ed);
    ed.Command(IDM_END_RECORD);
    std::string recorded = ed.StoreRow(0);
    ASSERT_NE(recorded, "N10 G01 X1.5") << "the keystrokes changed nothing";

    GoToRow(ed, 2);
    PlaySteps(ed, 0, 1);
    EXPECT_EQ(ed.StoreRow(2), recorded);
    EXPECT_EQ(ed.StoreRow(1), "N10 G01 X1.5");
    EXPECT_EQ(ed.StoreRow(3), "N10 G01 X1.5");
    EXPECT_EQ(Store.PendingRow, -1) << "the replay writes its row";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ReplayEqualsRecording,
    ::testing::Values(
        Keystrokes{"TwoLettersBackspaceAndAThird",
                   [](EditorSession &ed) {
                       ed.Type("ab");
                       ed.Key(VK_BACK);
                       ed.Type("c");
                   }},
        Keystrokes{"TabTypesItsBlanksOnce",
                   [](EditorSession &ed) {
                       ed.Key(VK_TAB);
                       ed.Type("x");
                   }},
        Keystrokes{"DeleteKeyThroughItsCommand",
                   [](EditorSession &ed) {
                       ed.Key(VK_DELETE);
                       ed.Key(VK_DELETE);
                       ed.Type("z");
                   }},
        Keystrokes{"BackspaceAtTheEndOfTheRow",
                   [](EditorSession &ed) {
                       ed.Key(VK_END);
                       ed.Key(VK_BACK);
                       ed.Key(VK_BACK);
                       ed.Type("9");
                   }},
        Keystrokes{"ArrowsAndOverwrite",
                   [](EditorSession &ed) {
                       ed.Key(VK_RIGHT);
                       ed.Key(VK_RIGHT);
                       ed.Key(VK_INSERT);
                       ed.Type("77");
                       ed.Key(VK_INSERT);
                       ed.Key(VK_LEFT);
                       ed.Type(" ");
                   }},
        Keystrokes{"CharactersPastUFFFFAndOtherScripts",
                   [](EditorSession &ed) {
                       for (char32_t c : {U'\U0001F600', U'\u7C97', U'\u00D8', U'\U00020BB7'})
                           ed.ui.Send(WM_CHAR, c, 1);
                   }}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(RecordingTest, BackspaceIsRecordedAsItsCharacterAndWhatItSendsItselfIsNot) {
    ed.Open(kFourSameRows);
    StartRecording(ed, "bs");
    ed.Type("ab");
    ed.Key(VK_BACK);
    ed.Key(VK_TAB);
    ed.Command(IDM_END_RECORD);
    std::vector<FileEvent> events = FileEvents(EditorSession::ReadFile(MacroPath(ed, "MACRO.001")));
    std::vector<FileEvent> expected =
        {
            {256, 'A', 0, 1}, {258, 'a', 0, 1}, {257, 'A', 0, 1},
            {256, 'B', 0, 1}, {258, 'b', 0, 1}, {257, 'B', 0, 1},
            {258, 8, 0, 1},   {257, 8, 0, 1}, // the Delete key Backspace sends is not among them
            {256, 9, 0, 1},   {258, 9, 0, 1},   {257, 9, 0, 1}, // nor the blanks of Tab
        };
    EXPECT_EQ(events, expected);
}

TEST_F(RecordingTest, ACharacterKeepsItsWholeCodePointInTheFile) {
    ed.Open(kFourSameRows);
    StartRecording(ed, "wide");
    ed.ui.Send(WM_CHAR, U'\U0001F600', 1);
    ed.ui.Send(WM_CHAR, U'\u7C97', 1);
    ed.Key(VK_DOWN); // a key keeps bytes 6-7 at 0
    ed.Command(IDM_END_RECORD);
    std::vector<FileEvent> events = FileEvents(EditorSession::ReadFile(MacroPath(ed, "MACRO.001")));
    std::vector<FileEvent> expected = {
        {258, 0xF600, 0x0001, 1},
        {258, 0x7C97, 0, 1},
        {256, VK_DOWN, 0, 1},
        {257, VK_DOWN, 0, 1},
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(ed.StoreRow(0), "\xF0\x9F\x98\x80\xE7\xB2\x97N10 G01 X1.5");
}

TEST_F(RecordingTest, MoreThanAThousandEventsKeepOnlyThoseAfterTheLastWrap) {
    ed.Open(kFourSameRows);
    StartRecording(ed, "long");
    // 333 letters are 999 events; the next two letters make 1005, and the slots wrap at 1000.
    for (int i = 0; i < 333; ++i)
        ed.Type(i % 50 == 49 ? "\n" : "a");
    ed.Type("xy");
    EXPECT_EQ(Macros.MacroEventCount, 5);
    ed.Command(IDM_END_RECORD);
    std::vector<FileEvent> events = FileEvents(EditorSession::ReadFile(MacroPath(ed, "MACRO.001")));
    std::vector<FileEvent> expected = {
        {258, 'x', 0, 1}, {257, 'X', 0, 1}, {256, 'Y', 0, 1}, {258, 'y', 0, 1}, {257, 'Y', 0, 1},
    };
    EXPECT_EQ(events, expected);

    ed.Key(VK_END, false, true);
    ed.Key(VK_UP);
    ed.Key(VK_HOME);
    RowIndex row = View.CurrentRow;
    std::string before = ed.StoreRow(row);
    PlaySteps(ed, 0, 1);
    EXPECT_EQ(ed.StoreRow(row), "xy" + before);
}

TEST_F(RecordingTest, EventsAreStoredOnlyWhileAFileIsOpenAndRecordingSurvivesCloseAndOpen) {
    ed.Open(kFourSameRows);
    ed.WriteFile("other.nc", "N99\n");
    StartRecording(ed, "across");
    ed.Type("a");
    ed.ui.ExpectMessageBox(IDNO); // the changes of the first file are not saved
    ed.Command(IDM_CLOSE);
    EXPECT_FALSE(ed.ui.IsMenuItemEnabled(IDM_END_RECORD));
    ed.Type("zz");
    ed.MouseDown(1, 1);
    ed.MouseUp(1, 1);
    MutableApp.PendingOpenPath = ed.home + "/other.nc";
    ed.Command(IDM_OPEN);
    EXPECT_TRUE(ed.ui.IsMenuItemEnabled(IDM_END_RECORD));
    ed.Type("b");
    ed.Command(IDM_END_RECORD);
    std::vector<FileEvent> events = FileEvents(EditorSession::ReadFile(MacroPath(ed, "MACRO.001")));
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[1], (FileEvent{258, 'a', 0, 1}));
    EXPECT_EQ(events[4], (FileEvent{258, 'b', 0, 1}));
}

} // namespace
} // namespace vantor

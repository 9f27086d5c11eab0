// The Set Colors dialog and the colour table it keeps in the settings file: the list, the
// swatches, Include Numbers, the sample, OK and Cancel, and what the screen shows after.
#include "app/app.h"
#include "colors/color_dialog.h"
#include "colors/color_table.h"
#include "colors/colors_internal.h"
#include "resources/color_resources.h"
#include "resources/resources.h"
#include "tests/support/editor_fixture.h"
#include "view/view.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace vantor {
namespace {

constexpr int kX = 'X' - 'A';
constexpr Color kRed = 0x0000FF, kBlue = 0xFF0000, kSampleGrey = 0xC0C0C0;
constexpr int kRedSwatch = 5, kBlueSwatch = 13, kBlackSwatch = 1;

// One letter a colour: r red, b blue, k black, ? anything else.
std::string Letters(const std::vector<Color> &colors) {
    std::string out;
    for (Color c : colors)
        out += c == kRed ? 'r' : c == kBlue ? 'b' : c == kBlack ? 'k' : '?';
    return out;
}

class ColorsTest : public EditorTest {
  protected:
    // The editor on `text`, with a settings file of `settings` when it is not null.
    void Start(const std::string &text, const std::string *settings = nullptr) {
        if (settings)
            ed.WriteFile("VTED.INI", *settings);
        ed.Open(text);
        ed.ui.Resize(800, 600);
        ed.ui.Send(WM_SETFOCUS);
    }
    void SetColors(std::function<void(HeadlessDialog &)> actions) {
        ed.ui.ExpectDialog(IDD_COLORS, std::move(actions));
        ed.Command(IDM_COLORS);
    }
    // What a user does in the dialog: picks an entry, a swatch and, when asked, the box.
    static void Choose(HeadlessDialog &d, int entry, int swatch, int includeNumbers = -1) {
        d.SelectListItem(IDC_COLOR_LIST, entry);
        if (swatch)
            d.Click(IDC_SWATCH_FIRST + swatch - 1);
        if (includeNumbers >= 0) {
            d.Tick(IDC_INCLUDE_NUMBERS, includeNumbers == 1);
            d.Click(IDC_INCLUDE_NUMBERS);
        }
    }
    std::string ScreenColors(int screenRow, int from, int length) const {
        std::vector<Color> colors;
        for (int c = from; c < from + length; ++c)
            colors.push_back(ed.TextColorAt(c, screenRow));
        return Letters(colors);
    }
    // The sample as drawn: its text from the area's first column, and a colour per cell.
    static std::string SampleText(const HeadlessDialog &d) { return d.AreaRowText(IDC_SAMPLE, 0); }
    static std::string SampleColors(const HeadlessDialog &d) {
        std::vector<Color> colors;
        std::string text = SampleText(d);
        for (int c = 2; c < static_cast<int>(text.size()) + 1; ++c) {
            EXPECT_EQ(d.AreaCell(IDC_SAMPLE, c, 0).background, kSampleGrey) << "column " << c;
            colors.push_back(d.AreaCell(IDC_SAMPLE, c, 0).text);
        }
        return Letters(colors);
    }
    std::string SettingsFile() const { return EditorSession::ReadFile(App.HomeDir + "/VTED.INI"); }
};

const std::string kZeros(2224, '\0');
constexpr const char *kProgram = "N10 G01 X123.456 Y2.5 (ROUGH CUT)\nX-1.5\n";

TEST_F(ColorsTest, OpensOnTheFirstEntryOfTheTwentyEightWithItsSample) {
    Start(kProgram, &kZeros);
    MutableColorTable[0].IncludeNumbers = 1; // shown by the box at opening, not saved
    SetColors([](HeadlessDialog &d) {
        std::vector<std::string> expected;
        for (char c = 'A'; c <= 'Z'; ++c)
            expected.push_back(std::string(1, c) + "..");
        expected.push_back("Comments..");
        expected.push_back("Changes..");
        EXPECT_EQ(d.ListItems(IDC_COLOR_LIST), expected);
        EXPECT_EQ(d.ListSelection(IDC_COLOR_LIST), 0);
        EXPECT_EQ(ColorDialog.SelectedEntry, 0);
        // Set Colors loaded the file first: entry A's flag is the saved 0.
        EXPECT_FALSE(d.GetCheck(IDC_INCLUDE_NUMBERS));
        EXPECT_EQ(SampleText(d), "  A123.456");
        EXPECT_EQ(d.AreaCell(IDC_SAMPLE, 10, 0).ch, ' ') << "the sample ends in a drawn blank";
        EXPECT_EQ(d.AreaCell(IDC_SAMPLE, 10, 0).background, kSampleGrey);
        EXPECT_EQ(SampleColors(d), "kkkkkkkkk");
        d.PressEscape();
    });
    EXPECT_EQ(ColorTable[0].IncludeNumbers, 0);
}

TEST_F(ColorsTest, SampleFollowsTheEntryItsColourAndIncludeNumbers) {
    struct Case {
        int entry, swatch, includeNumbers;
        const char *text;
        const char *colors;
    } cases[] = {
        {kX, kRedSwatch, 0, "  X123.456", "rkkkkkkkk"},
        {kX, kRedSwatch, 1, "  X123.456", "rrrrrrrrr"},
        {'A' - 'A', kBlueSwatch, 0, "  A123.456", "bkkkkkkkk"},
        // A comment is drawn whole in its colour, whatever its flag.
        {kCommentClass, kBlueSwatch, 0, "  (123.45)", "bbbbbbbbb"},
        {kCommentClass, kRedSwatch, 1, "  (123.45)", "rrrrrrrrr"},
        {kEditChangeClass, kRedSwatch, 0, "  Changes", "rrrrrrrr"},
    };
    Start(kProgram, &kZeros);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + std::string(" ") + c.colors);
        SetColors([&](HeadlessDialog &d) {
            Choose(d, c.entry, c.swatch, c.includeNumbers);
            EXPECT_EQ(ColorDialog.SelectedEntry, c.entry);
            EXPECT_EQ(SampleText(d), c.text);
            EXPECT_EQ(SampleColors(d), c.colors);
            // Uncovering the dialog draws the same sample again.
            d.Repaint();
            EXPECT_EQ(SampleText(d), c.text);
            EXPECT_EQ(SampleColors(d), c.colors);
            d.PressEscape();
        });
    }
}

TEST_F(ColorsTest, SelectingAnEntrySetsTheBoxFromItsRecord) {
    std::string settings = kZeros;
    settings[kX * 8] = '\xFF';
    settings[kX * 8 + 4] = 1; // X red with its numbers
    Start(kProgram, &settings);
    SetColors([](HeadlessDialog &d) {
        d.SelectListItem(IDC_COLOR_LIST, kX);
        EXPECT_TRUE(d.GetCheck(IDC_INCLUDE_NUMBERS));
        EXPECT_EQ(SampleColors(d), "rrrrrrrrr");
        d.SelectListItem(IDC_COLOR_LIST, 'Y' - 'A');
        EXPECT_FALSE(d.GetCheck(IDC_INCLUDE_NUMBERS));
        EXPECT_EQ(SampleText(d), "  Y123.456");
        EXPECT_EQ(SampleColors(d), "kkkkkkkkk");
        d.PressEscape();
    });
}

TEST_F(ColorsTest, ASettingsFileOfZerosShowsPlainText) {
    Start(kProgram, &kZeros);
    for (const ColorRecord &r : ColorTable) {
        EXPECT_EQ(r.Color, 0u);
        EXPECT_EQ(r.IncludeNumbers, 0);
    }
    EXPECT_EQ(ed.ScreenRow(0), "N10 G01 X123.456 Y2.5 (ROUGH CUT)");
    EXPECT_EQ(ScreenColors(0, 0, 33), std::string(33, 'k'));
    EXPECT_EQ(SettingsFile(), kZeros) << "an existing file is read as it is";
}

TEST_F(ColorsTest, RedXWithAndWithoutIncludeNumbersOnTheScreen) {
    Start(kProgram, &kZeros);
    SetColors([](HeadlessDialog &d) {
        Choose(d, kX, kRedSwatch);
        d.PressEnter();
    });
    EXPECT_EQ(ScreenColors(0, 8, 8), "rkkkkkkk"); // X123.456
    EXPECT_EQ(ScreenColors(1, 0, 5), "rkkkk");
    EXPECT_EQ(ScreenColors(0, 0, 8), "kkkkkkkk"); // N10 G01 stay black
    SetColors([](HeadlessDialog &d) {
        Choose(d, kX, 0, 1);
        d.PressEnter();
    });
    EXPECT_EQ(ScreenColors(0, 8, 9), "rrrrrrrrk");
    EXPECT_EQ(ScreenColors(1, 0, 5), "rrrrr");
    std::string file = SettingsFile();
    EXPECT_EQ(file.substr(kX * 8, 8), std::string("\xFF\0\0\0\1\0\0\0", 8));
}

TEST_F(ColorsTest, CommentsAreColouredWholeWhateverTheirFlag) {
    Start(kProgram, &kZeros);
    for (int flag : {0, 1}) {
        SetColors([&](HeadlessDialog &d) {
            Choose(d, kCommentClass, kBlueSwatch, flag);
            d.PressEnter();
        });
        EXPECT_EQ(ScreenColors(0, 22, 11), std::string(11, 'b')) << "flag " << flag;
        EXPECT_EQ(ScreenColors(0, 8, 1), "k");
    }
}

TEST_F(ColorsTest, ColoursSavedWhileColourCodingIsOffAppearWhenItIsSwitchedOn) {
    Start(kProgram, &kZeros);
    ed.Key(VkFunction(3)); // colour coding off
    ASSERT_EQ(View.ColorsEnabled, 0);
    SetColors([](HeadlessDialog &d) {
        Choose(d, kX, kRedSwatch, 1);
        d.PressEnter();
    });
    EXPECT_EQ(ScreenColors(0, 8, 8), "kkkkkkkk") << "plain while colour coding is off";
    EXPECT_EQ(ColorTable[kX].Color, 0u);
    EXPECT_EQ(ColorTable[kX].IncludeNumbers, 1) << "plain colours keep the flags";
    EXPECT_EQ(SettingsFile().substr(kX * 8, 8), std::string("\xFF\0\0\0\1\0\0\0", 8));
    ed.Key(VkFunction(3)); // on: the table is loaded again
    EXPECT_EQ(ScreenColors(0, 8, 8), "rrrrrrrr");
}

TEST_F(ColorsTest, EditChangesSavedWhileInTheirModeColourTheChangedRows) {
    Start(kProgram, &kZeros);
    ed.Key(VkFunction(4)); // edit changes only
    SetColors([](HeadlessDialog &d) {
        Choose(d, kEditChangeClass, kBlueSwatch);
        Choose(d, kX, kRedSwatch); // not shown while the letters are plain
        d.PressEnter();
    });
    ed.Type("G0 ");
    ed.Key(VK_DOWN);
    EXPECT_EQ(ScreenColors(0, 0, 6), "bbbbbb");
    EXPECT_EQ(ScreenColors(1, 0, 5), "kkkkk");
}

TEST_F(ColorsTest, CancelKeepsTheChangesOnScreenUntilSetColorsLoadsTheFileAgain) {
    Start(kProgram, &kZeros);
    SetColors([](HeadlessDialog &d) {
        Choose(d, kX, kRedSwatch);
        d.PressEscape();
    });
    EXPECT_EQ(ScreenColors(0, 8, 1), "r") << "the change stays in effect after Cancel";
    EXPECT_EQ(SettingsFile(), kZeros) << "and is not saved";
    SetColors([](HeadlessDialog &d) {
        d.SelectListItem(IDC_COLOR_LIST, kX);
        EXPECT_EQ(SampleColors(d), "kkkkkkkkk") << "the saved colour";
        d.PressEscape();
    });
    EXPECT_EQ(ScreenColors(0, 8, 1), "k");
}

TEST_F(ColorsTest, SetColorsWithoutAFileOpen) {
    ed.WriteFile("VTED.INI", kZeros);
    ed.Start();
    SetColors([](HeadlessDialog &d) {
        Choose(d, kX, kRedSwatch);
        d.PressEnter();
    });
    EXPECT_EQ(SettingsFile().substr(kX * 8, 4), std::string("\xFF\0\0\0", 4));
}

// The colour table is 28 records of 8 bytes at the start of the file, little-endian:
// colour 0x00BBGGRR, include-numbers flag, reserved bits written back as they were read.
TEST_F(ColorsTest, TheFirst224BytesOfTheSettingsFileReadBackAsBytes) {
    std::string settings = kZeros + "tail of a longer file";
    for (int i = 0; i < 28; ++i)
        settings[static_cast<size_t>(i * 8 + 6)] = static_cast<char>(0xA0 + i); // reserved
    for (size_t i = 224; i < 2224; ++i)
        settings[i] = static_cast<char>(i * 13);
    Start(kProgram, &settings);
    SetColors([](HeadlessDialog &d) {
        Choose(d, 'A' - 'A', kBlueSwatch, 1); // 0x00FF0000
        Choose(d, kX, kRedSwatch, 1);         // 0x000000FF
        Choose(d, 'G' - 'A', 8, 0);           // dark yellow 0x00008080
        Choose(d, kCommentClass, 12, 1);      // dark cyan 0x00808000
        Choose(d, kEditChangeClass, 16, 0);   // dark magenta 0x00800080
        Choose(d, 'Z' - 'A', 2);              // white 0x00FFFFFF
        Choose(d, 'Z' - 'A', kBlackSwatch);   // and back to black
        d.PressEnter();
    });
    std::string expected;
    for (int i = 0; i < 28; ++i) {
        std::uint32_t color = 0;
        std::uint16_t flag = 0;
        switch (i) {
        case 0:
            color = 0xFF0000, flag = 1;
            break;
        case kX:
            color = 0x0000FF, flag = 1;
            break;
        case 'G' - 'A':
            color = 0x008080;
            break;
        case kCommentClass:
            color = 0x808000, flag = 1;
            break;
        case kEditChangeClass:
            color = 0x800080;
            break;
        }
        for (int b = 0; b < 4; ++b)
            expected += static_cast<char>((color >> (8 * b)) & 0xFF);
        expected += static_cast<char>(flag & 0xFF);
        expected += static_cast<char>(flag >> 8);
        expected += static_cast<char>(0xA0 + i);
        expected += '\0';
    }
    std::string file = SettingsFile();
    ASSERT_EQ(file.size(), settings.size()) << "a longer file keeps its extra bytes";
    EXPECT_EQ(file.substr(0, 224), expected);
    EXPECT_EQ(file.substr(224), settings.substr(224));
    EXPECT_EQ(file.substr(kX * 8, 8), std::string("\xFF\0\0\0\1\0\xB7\0", 8));
}

TEST_F(ColorsTest, SetColorsDropsChangesThatWereNeverSaved) {
    Start(kProgram, &kZeros);
    MutableColorTable[kX].Color = kBlue; // as a Cancel leaves it
    SetColors([](HeadlessDialog &d) {
        EXPECT_EQ(ColorTable[kX].Color, 0u);
        d.PressEnter();
    });
    EXPECT_EQ(SettingsFile(), kZeros);
}

TEST_F(ColorsTest, AFailedSaveSaysSoKeepsTheFileAndTheColoursOnScreen) {
    std::string settings = kZeros;
    settings[0] = 0x11;
    Start(kProgram, &settings);
    // Files may not grow past 1000 bytes while OK writes the 2224-byte image.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ed.ui.ExpectMessageBox(IDOK, "not saved");
    SetColors([](HeadlessDialog &d) {
        Choose(d, kX, kRedSwatch);
        d.PressEnter();
    });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_FALSE(ed.ui.MessageBoxes().empty());
    EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Save Error");
    EXPECT_NE(ed.ui.MessageBoxes().back().text.find("VTED.INI"), std::string::npos);
    EXPECT_EQ(SettingsFile(), settings) << "the old settings file is kept";
    EXPECT_EQ(ScreenColors(0, 8, 1), "r") << "the colours stay on the screen";
    for (const auto &entry : std::filesystem::directory_iterator(App.HomeDir))
        EXPECT_EQ(entry.path().filename().string().rfind("VTED.INI.", 0), std::string::npos)
            << "no half-written file left beside it: " << entry.path();
}

} // namespace
} // namespace vantor

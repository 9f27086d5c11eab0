// The macro file as it lies on disk, byte for byte; the file names; and files that are not
// what a recording writes, which are read without reading past the buffer.
#include "tests/macros/macro_test_support.h"

#include "app/app.h"
#include "tests/store/store_fixture.h"
#include "tests/support/other_user.h"
#include "view/view.h"

#include <cctype>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

using MacroFileTest = EditorTest;

TEST_F(MacroFileTest, ASmallRecordingLiesOnDiskByteForByte) {
    ed.Open("N10 X1.\nN20 X2.\n");
    StartRecording(ed, "AB1");
    ed.Type("a");
    ed.MouseDown(2, 1);
    ed.MouseUp(2, 1);
    ed.Command(IDM_END_RECORD);

    std::string bytes = EditorSession::ReadFile(MacroPath(ed, "MACRO.001"));
    ASSERT_EQ(bytes.size(), 12036u);
    EXPECT_EQ(bytes.substr(0, 34), std::string("AB1") + std::string(31, '\0'));
    EXPECT_EQ(LeU16(bytes, 34), 5);
    const std::uint32_t at = 20 | 24 << 16; // the middle of cell (2, 1) of 8 x 16 cells
    std::vector<FileEvent> expected = {
        {256, 'A', 0, 1},         {258, 'a', 0, 1}, {257, 'A', 0, 1},
        {513, MK_LBUTTON, 0, at}, {514, 0, 0, at},
    };
    EXPECT_EQ(FileEvents(bytes), expected);
    EXPECT_EQ(bytes.substr(36 + 5 * 12), std::string(12036 - 36 - 5 * 12, '\0'))
        << "the slots after the events are empty";
    // The bytes as they stand: message 256 and key 'A' of the first event, little-endian.
    EXPECT_EQ(bytes.substr(36, 12),
              std::string("\x00\x01\x00\x00\x41\x00\x00\x00\x01\x00\x00\x00", 12));
}

TEST_F(MacroFileTest, ANewMacroTakesTheFirstFreeNumber) {
    fs::create_directory(ed.home + "/MACROS");
    ed.WriteFile("MACROS/MACRO.001", MacroFileImage("one", 0, {}));
    ed.WriteFile("MACROS/MACRO.003", MacroFileImage("three", 0, {}));
    ed.Open("N10\n");
    EXPECT_EQ(Macros.MacroCount, 2);
    StartRecording(ed, "two");
    ed.Type("x");
    ed.Command(IDM_END_RECORD);
    std::string bytes = EditorSession::ReadFile(MacroPath(ed, "MACRO.002"));
    ASSERT_EQ(bytes.size(), 12036u);
    EXPECT_EQ(std::string(bytes.c_str()), "two");
    EXPECT_EQ(Macros.MacroCount, 3);
    EXPECT_EQ(EditorSession::ReadFile(MacroPath(ed, "MACRO.003")).substr(0, 5), "three");
}

TEST_F(MacroFileTest, TwoNamesDifferingInCaseAreTwoMacros) {
    ed.Open("N10\n");
    for (const char *name : {"Drill", "drill"}) {
        StartRecording(ed, name);
        ed.Type("x");
        ed.Command(IDM_END_RECORD);
    }
    EXPECT_EQ(Macros.MacroCount, 2);
    ASSERT_NE(FindMacro("Drill"), -1);
    ASSERT_NE(FindMacro("drill"), -1);
    EXPECT_NE(FindMacro("Drill"), FindMacro("drill"));
    EXPECT_EQ(FindMacro("DRILL"), -1);
    EXPECT_EQ(std::string(EditorSession::ReadFile(MacroPath(ed, "MACRO.001")).c_str()), "Drill");
    EXPECT_EQ(std::string(EditorSession::ReadFile(MacroPath(ed, "MACRO.002")).c_str()), "drill");
}

TEST_F(MacroFileTest, StartUpListsTheMacroFilesInDirectoryOrderAtMostFifty) {
    fs::create_directory(ed.home + "/MACROS");
    for (int i = 1; i <= 55; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "MACRO.%03d", i);
        ed.WriteFile(std::string("MACROS/") + name, MacroFileImage("m" + std::to_string(i), 0, {}));
    }
    ed.WriteFile("MACROS/notes.txt", "not a macro");
    ed.WriteFile("MACROS/.MACRO.001.AbCdEf", "a write that never finished");
    ed.Start();
    EXPECT_EQ(Macros.MacroDir, App.MacroDir);
    ASSERT_EQ(Macros.MacroCount, 50);

    std::vector<std::string> order;
    DIR *dir = ::opendir((ed.home + "/MACROS").c_str());
    while (const dirent *e = ::readdir(dir))
        if (std::string(e->d_name).rfind("MACRO.", 0) == 0 && order.size() < 50)
            order.push_back(e->d_name);
    ::closedir(dir);
    for (int i = 0; i < 50; ++i) {
        const MacroListEntry &entry = Macros.MacroList[static_cast<size_t>(i)];
        EXPECT_EQ(entry.FileName, order[static_cast<size_t>(i)]);
        EXPECT_EQ("m" + std::to_string(std::stoi(entry.FileName.substr(6))), entry.Name);
    }
}

TEST_F(MacroFileTest, AFiftyFirstNameIsRefusedAndMacroFiftyKeepsItsFile) {
    fs::create_directory(ed.home + "/MACROS");
    for (int i = 1; i <= 50; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "MACRO.%03d", i);
        ed.WriteFile(std::string("MACROS/") + name,
                     MacroFileImage("m" + std::to_string(i), 1, {{258, 'q', 0, 1}}));
    }
    std::string fifty = EditorSession::ReadFile(MacroPath(ed, "MACRO.050"));
    ed.Open("N10\n");
    ed.ui.ExpectMessageBox(IDOK, "No more than 50 macros");
    ed.ui.ExpectDialog(IDD_RECORD_MACRO, [](HeadlessDialog &d) {
        d.Type(IDC_MACRO_NAME, "new one");
        d.Click(IDC_RECORD);
        EXPECT_FALSE(d.Ended());
        d.Click(IDCANCEL);
    });
    ed.Command(IDM_RECORD_MACRO);
    EXPECT_EQ(Macros.MacroRecording, 0);
    EXPECT_EQ(Macros.MacroCount, 50);
    EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Record Macro");

    // Recording over one of the fifty is allowed.
    ed.ui.ExpectMessageBox(IDYES, "Overwrite m50 with new macro?");
    StartRecording(ed, "m50");
    ed.Type("z");
    ed.Command(IDM_END_RECORD);
    std::string after = EditorSession::ReadFile(MacroPath(ed, "MACRO.050"));
    EXPECT_NE(after, fifty);
    EXPECT_EQ(FileEvents(after).size(), 3u);
}

TEST_F(MacroFileTest, AFailedWriteSaysSoKeepsTheOldFileAndRecordingGoesOn) {
    ed.Open("N10\n");
    StartRecording(ed, "keep");
    ed.Type("a");
    ed.Command(IDM_END_RECORD);
    std::string good = EditorSession::ReadFile(MacroPath(ed, "MACRO.001"));

    const std::function<void(FaultyIo &)> faults[] = {
        [](FaultyIo &f) { f.failWriteNumber = 1; }, [](FaultyIo &f) { f.byteBudget = 5000; },
        [](FaultyIo &f) { f.failFsync = true; },    [](FaultyIo &f) { f.failRename = true; },
        [](FaultyIo &f) { f.failTemp = true; },
    };
    for (const auto &arm : faults) {
        ed.ui.ExpectMessageBox(IDYES, "Overwrite keep with new macro?");
        StartRecording(ed, "keep");
        ed.Type("bc");
        FaultyIo faulty;
        arm(faulty);
        SetFileIo(&faulty);
        ed.ui.ExpectMessageBox(IDOK, "The macro was not saved.");
        ed.Command(IDM_END_RECORD);
        SetFileIo(nullptr);
        EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Record Macro");
        EXPECT_EQ(EditorSession::ReadFile(MacroPath(ed, "MACRO.001")), good);
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(ed.home + "/MACROS"))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"MACRO.001"}) << "a temporary file was left";
        EXPECT_EQ(Macros.MacroRecording, 1);

        // With the disk back, End Record writes what was recorded.
        ed.Command(IDM_END_RECORD);
        EXPECT_EQ(Macros.MacroRecording, 0);
        good = EditorSession::ReadFile(MacroPath(ed, "MACRO.001"));
        EXPECT_EQ(FileEvents(good).size(), 6u);
    }
}

// ---- files that a recording never writes ---------------------------------------------------

struct CraftedFile {
    const char *label;
    std::function<void(const std::string &path)> make;
    std::string listedName;
    int events;               // MacroEventCount after reading it
    std::string row0;         // row 0 after one replay on "N10"
    std::string refused = ""; // why Play refuses it with a message; "" when it plays
    friend void PrintTo(const CraftedFile &c, std::ostream *out) { *out << c.label; }
};

void Write(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

const FileEvent kQ = {258, 'Q', 0, 1};

std::vector<CraftedFile> CraftedFiles() {
    return {
        {"empty", [](auto &p) { Write(p, ""); }, "", 0, "N10"},
        {"shorter than its header", [](auto &p) { Write(p, "HALF A NAME"); }, "HALF A NAME", 0,
         "N10"},
        {"count beyond the events present",
         [](auto &p) {
             Write(p, MacroFileImage("cut", 999, {kQ, kQ}, 36 + 2 * 12 + 5));
         },
         "cut", 2, "QQN10"},
        {"count above 999",
         [](auto &p) {
             Write(p, MacroFileImage("big", 65535, std::vector<FileEvent>(1000, {257, 'A', 0, 1})));
         },
         "big", 999, "N10"},
        {"longer than a macro file",
         [](auto &p) { Write(p, MacroFileImage("long", 1, {kQ}, 20000) + "tail"); }, "long", 1,
         "QN10"},
        {"name without terminator",
         [](auto &p) { Write(p, MacroFileImage(std::string(34, 'N'), 1, {kQ})); },
         std::string(33, 'N'), 1, "QN10"},
        {"events of other kinds",
         [](auto &p) {
             Write(p, MacroFileImage("odd", 6,
                                     {{WM_CLOSE, 0, 0, 0},
                                      {WM_COMMAND, IDM_EXIT, 0, 0},
                                      kQ,
                                      {WM_DESTROY, 0, 0, 0},
                                      {WM_KEYDOWN, 0xFFFF, 0xFFFF, 0xFFFFFFFF},
                                      {WM_LBUTTONDOWN, 0xFFFF, 0, 0x7FFF8000}}));
         },
         "odd", 6, "QN10"},
        {"a character repeated 65535 times",
         [](auto &p) {
             Write(p, MacroFileImage("many", 1, {{258, 'Q', 0, 0xFFFF}}));
         },
         "many", 1, "QN10"},
        // Files from before characters kept bytes 6-7: 0 there, the character as ever.
        {"a character of an older file",
         [](auto &p) {
             Write(p, MacroFileImage("old", 1, {{258, 0xD8, 0, 1}}));
         },
         "old", 1, "\xC3\x98N10"},
        {"a character past U+FFFF",
         [](auto &p) {
             Write(p, MacroFileImage("emoji", 1, {{258, 0xF600, 0x0001, 1}}));
         },
         "emoji", 1, "\xF0\x9F\x98\x80N10"},
        {"a directory", [](auto &p) { fs::create_directory(p); }, "", 0, "N10",
         "it is not a regular file"},
        {"a pipe", [](auto &p) { ::mkfifo(p.c_str(), 0600); }, "", 0, "N10",
         "it is not a regular file"},
    };
}

class CraftedMacroFile : public ::testing::TestWithParam<CraftedFile> {
  protected:
    void TearDown() override { ed.ExpectNoSurprises(); }
    EditorSession ed;
};

TEST_P(CraftedMacroFile, IsListedReadWithinTheBufferAndReplaysOnlyInput) {
    const CraftedFile &c = GetParam();
    fs::create_directory(ed.home + "/MACROS");
    c.make(MacroPath(ed, "MACRO.001"));
    ed.Open("N10\n");
    ASSERT_EQ(Macros.MacroCount, 1);
    EXPECT_EQ(Macros.MacroList[0].Name, c.listedName);
    const bool refused = !c.refused.empty();
    ed.ui.ExpectDialog(IDD_PLAY_MACRO, [&](HeadlessDialog &d) {
        d.Click(IDC_STEP_THROUGH);
        if (refused) // the list stays after the message
            d.Click(IDCANCEL);
    });
    int eventsRead = -1;
    if (refused)
        ed.ui.ExpectMessageBox(IDOK, "Unable to read the macro file " + MacroPath(ed, "MACRO.001") +
                                         ": " + c.refused + ". The macro was not played.");
    else
        ed.ui.ExpectDialog(IDD_STEP_MACRO, [&](HeadlessDialog &d) {
            eventsRead = Macros.MacroEventCount;
            d.Click(IDC_STEP);
            d.Click(IDCANCEL);
        });
    ed.Command(IDM_PLAY_MACRO);
    EXPECT_EQ(eventsRead, refused ? -1 : c.events);
    EXPECT_TRUE(ed.ui.WindowExists()) << "a replayed file closed the editor";
    EXPECT_FALSE(ed.ui.Quit());
    EXPECT_EQ(ed.StoreRow(0), c.row0);
}

INSTANTIATE_TEST_SUITE_P(Files, CraftedMacroFile, ::testing::ValuesIn(CraftedFiles()),
                         [](const auto &info) {
                             std::string name;
                             for (const char *p = info.param.label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// A macro file that cannot be read is refused with a message and plays nothing; a macro file
// that is a link (to a device, or to another macro) is not listed at all.
TEST_F(MacroFileTest, AnUnreadableMacroIsRefusedAndALinkIsNotListed) {
    if (::geteuid() == 0 && !CanBecomeAnotherUser())
        GTEST_SKIP() << "root reads every file";
    fs::create_directory(ed.home + "/MACROS");
    ed.WriteFile("MACROS/MACRO.001", MacroFileImage("typeq", 1, {kQ}));
    ed.WriteFile("MACROS/MACRO.002", MacroFileImage("locked", 1, {kQ}));
    ::chmod(MacroPath(ed, "MACRO.002").c_str(), 0);
    fs::create_symlink("/dev/zero", MacroPath(ed, "MACRO.003"));
    fs::create_symlink(MacroPath(ed, "MACRO.001"), MacroPath(ed, "MACRO.004"));
    auto body = [&] {
        ed.Open("N10\n");
        ASSERT_EQ(Macros.MacroCount, 2);
        int locked = Macros.MacroList[0].FileName == "MACRO.002" ? 0 : 1;
        EXPECT_EQ(Macros.MacroList[static_cast<size_t>(1 - locked)].FileName, "MACRO.001");
        PlaySteps(ed, 1 - locked, 1);
        EXPECT_EQ(ed.StoreRow(0), "QN10");
        ed.ui.ExpectDialog(IDD_PLAY_MACRO, [&](HeadlessDialog &d) {
            d.SelectListItem(IDC_PLAY_LIST, locked);
            d.Click(IDC_RUN_CONTINUOUSLY);
            d.Click(IDCANCEL);
        });
        ed.ui.ExpectMessageBox(IDOK, "Unable to read the macro file " + MacroPath(ed, "MACRO.002") +
                                         ": Permission denied. The macro was not played.");
        ed.Command(IDM_PLAY_MACRO);
        EXPECT_EQ(ed.StoreRow(0), "QN10");
        ed.ExpectNoSurprises();
    };
    if (CanBecomeAnotherUser()) {
        GiveToOtherUser({ed.home});
        EXPECT_TRUE(RunAsOtherUser(body));
    } else {
        body();
    }
}

} // namespace
} // namespace vantor

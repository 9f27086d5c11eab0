// Start-up: command line, work directories, instance tag, settings file, clean-up at exit.
#include "app/app.h"
#include "colors/color_table.h"
#include "colors/colors_internal.h"
#include "store/paths.h"
#include "tests/support/editor_fixture.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

struct CommandLineCase {
    std::vector<std::string> args;
    StartMode mode;
    std::string argument;
    std::string file2, file1;
};

TEST(CommandLine, ReadsModesAndPaths) {
    const CommandLineCase cases[] = {
        {{}, StartMode::Edit, "", "", ""},
        {{"part.nc"}, StartMode::Edit, "part.nc", "", ""},
        // A path whose first characters look like a mode letter is still a path.
        {{"V1.nc"}, StartMode::Edit, "V1.nc", "", ""},
        {{"Cpart.nc"}, StartMode::Edit, "Cpart.nc", "", ""},
        {{"my part.nc"}, StartMode::Edit, "my part.nc", "", ""},
        {{"V", "part.nc"}, StartMode::ViewOnly, "part.nc", "", ""},
        {{"--view", "a b.nc"}, StartMode::ViewOnly, "a b.nc", "", ""},
        {{"C", "two.nc", "one.nc"}, StartMode::Compare, "two.nc one.nc", "two.nc", "one.nc"},
        {{"--compare", "two.nc", "one.nc"},
         StartMode::Compare,
         "two.nc one.nc",
         "two.nc",
         "one.nc"},
        // A compare with a blank argument is plain editing with no file.
        {{"C"}, StartMode::Edit, "", "", ""},
    };
    for (const CommandLineCase &c : cases) {
        CommandLine cl = ParseCommandLine(c.args);
        SCOPED_TRACE(c.argument);
        EXPECT_TRUE(cl.error.empty());
        EXPECT_EQ(cl.mode, c.mode);
        EXPECT_EQ(cl.argument, c.argument);
        EXPECT_EQ(cl.compareFile2, c.file2);
        EXPECT_EQ(cl.compareFile1, c.file1);
    }
    EXPECT_TRUE(ParseCommandLine({"--help"}).showHelp);
    EXPECT_TRUE(ParseCommandLine({"--version"}).showVersion);
    EXPECT_FALSE(ParseCommandLine({"--bogus"}).error.empty());
    // A path is never cut: one longer than the system opens is refused before anything else.
    EXPECT_TRUE(ParseCommandLine({"/" + std::string(300, 'a') + "/part.nc"}).error.empty());
    EXPECT_EQ(ParseCommandLine({"/" + std::string(5000, 'a')}).error,
              "the path is longer than 4095 characters");
}

TEST(InstanceTag, FourCharactersOfTheAlphabet) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string tag = MakeInstanceTag();
        ASSERT_EQ(tag.size(), 4u);
        for (char c : tag)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << tag;
        seen.insert(tag);
    }
    EXPECT_GT(seen.size(), 150u); // random, not one fixed tag
}

class StartupTest : public EditorTest {};

TEST_F(StartupTest, MakesWorkDirectoriesAndPaths) {
    ASSERT_EQ(ed.Start(), 1);
    // The fixture's home directory is $VANTOR_HOME and its temporary root $TMPDIR.
    EXPECT_EQ(App.HomeDir, ed.home);
    for (const char *dir : {"MACROS", "INIT", "TEMP"})
        EXPECT_TRUE(fs::is_directory(ed.home + "/" + dir)) << dir;
    EXPECT_FALSE(fs::exists(ed.home + "/VTEDTMP"));
    EXPECT_EQ(Store.WorkDir, ed.home + "/vantor-" + std::to_string(::geteuid()));
    struct stat st;
    ASSERT_EQ(::lstat(Store.WorkDir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "nobody else may open the work files";
    EXPECT_EQ(Store.ChangeFilePath, Store.WorkDir + "/" + Store.InstanceTag + "chng.txt");
    EXPECT_EQ(App.MacroDir, App.HomeDir + "/MACROS/");
    EXPECT_EQ(App.TempDir, App.HomeDir + "/TEMP/");
    EXPECT_EQ(App.HelpFile, App.HomeDir + "/vantor.hlp");
    EXPECT_TRUE(ed.ui.Maximized());
    EXPECT_TRUE(ed.ui.Listening());
    EXPECT_EQ(Store.FileOpen, 0);
}

TEST_F(StartupTest, WorkDirFollowsTmpdir) {
    std::string tmp = ed.home + "/elsewhere";
    fs::create_directory(tmp);
    setenv("TMPDIR", tmp.c_str(), 1);
    ed.Start();
    std::string own = "/vantor-" + std::to_string(::geteuid());
    EXPECT_EQ(Store.WorkDir, tmp + own);
    setenv("TMPDIR", (ed.home + "/missing").c_str(), 1);
    InitWorkDirectories();
    EXPECT_EQ(Store.WorkDir, "/tmp" + own);
}

TEST_F(StartupTest, MissingSettingsFileIsCreatedWithTheDefaultColours) {
    ed.Start();
    std::string image = EditorSession::ReadFile(ed.home + "/VTED.INI");
    ASSERT_EQ(image.size(), 2224u);
    EXPECT_EQ(image.substr(224), std::string(2000, '\0'));
    // Records of 8 bytes: colour 0x00BBGGRR and flag, little-endian; reserved bits 0.
    auto record = [&](int entry) { return image.substr(static_cast<size_t>(entry) * 8, 8); };
    EXPECT_EQ(record('G' - 'A'), std::string("\0\0\xFF\0\1\0\0\0", 8));        // blue
    EXPECT_EQ(record(kEditChangeClass), std::string("\xFF\0\0\0\1\0\0\0", 8)); // red
    EXPECT_EQ(record('A' - 'A'), std::string(8, '\0'));
    std::set<std::uint32_t> colors;
    for (char letter : std::string("GMNXYZIJKFST")) {
        const ColorRecord &r = ColorTable[letter - 'A'];
        EXPECT_NE(r.Color, 0u) << letter;
        EXPECT_EQ(r.IncludeNumbers, 1) << letter;
        colors.insert(r.Color);
        // Readable on white: no channel mix as light as the light grey swatch.
        int light = static_cast<int>((r.Color & 0xFF) + (r.Color >> 8 & 0xFF) + (r.Color >> 16));
        EXPECT_LT(light, 3 * 0xC0) << letter;
    }
    colors.insert(ColorTable[kCommentClass].Color);
    colors.insert(ColorTable[kEditChangeClass].Color);
    EXPECT_EQ(colors.size(), 14u) << "each of them in a colour of its own";
    // What was written is what the editor shows.
    LoadSettings();
    EXPECT_EQ(ColorTable['G' - 'A'].Color, 0xFF0000u);
}

TEST_F(StartupTest, SettingsKeepReservedBytesAndAcceptOddLengths) {
    // A long file: colours from the first 224 bytes, reserved bytes and the tail kept.
    std::string image(2300, '\0');
    image[0] = 0x11, image[1] = 0x22, image[2] = 0x33; // letter A: 0x00332211
    image[4] = 1;                                      // include numbers
    for (int i = 224; i < 2300; ++i)
        image[static_cast<size_t>(i)] = static_cast<char>(i * 7);
    ed.WriteFile("VTED.INI", image);
    ed.Start();
    EXPECT_EQ(ColorTable[0].Color, 0x332211u);
    EXPECT_EQ(ColorTable[0].IncludeNumbers, 1);
    MutableColorTable[25].Color = 0x0000FF; // Z red
    ASSERT_EQ(SaveSettings(), 0);
    std::string written = EditorSession::ReadFile(ed.home + "/VTED.INI");
    ASSERT_EQ(written.size(), 2300u);
    EXPECT_EQ(written.substr(224), image.substr(224));
    EXPECT_EQ(static_cast<unsigned char>(written[25 * 8]), 0xFF);

    // A short file gives black for the records it lacks, whatever was loaded before.
    ed.WriteFile("VTED.INI", std::string("\x44\x00\x00\x00\x01\x00\x00\x00\x55", 9));
    LoadSettings();
    EXPECT_EQ(ColorTable[0].Color, 0x44u);
    EXPECT_EQ(ColorTable[0].IncludeNumbers, 1);
    EXPECT_EQ(ColorTable[1].Color, 0u) << "a record cut short is black";
    EXPECT_EQ(ColorTable[25].Color, 0u);
    ASSERT_EQ(SaveSettings(), 0);
    written = EditorSession::ReadFile(ed.home + "/VTED.INI");
    EXPECT_EQ(written, std::string("\x44\0\0\0\1\0\0\0", 8) + std::string(2216, '\0'));
}

TEST_F(StartupTest, ExitRemovesOnlyThisInstancesFiles) {
    std::string path = ed.Open("N10 G00 X1.\n");
    ASSERT_EQ(Store.FileOpen, 1);
    std::string other = Store.WorkDir + "/zzzzchng.txt";
    if (Store.InstanceTag == "zzzz")
        other = Store.WorkDir + "/yyyychng.txt";
    std::ofstream(other) << "another editor's work";
    std::string mine = Store.WorkDir + "/" + Store.InstanceTag + "extra";
    std::ofstream(mine) << "x";
    ed.Command(IDM_EXIT);
    EXPECT_FALSE(ed.ui.WindowExists());
    EXPECT_TRUE(ed.ui.Quit());
    EXPECT_TRUE(fs::exists(other));
    EXPECT_FALSE(fs::exists(mine));
    for (const auto &entry : fs::directory_iterator(Store.WorkDir))
        EXPECT_NE(entry.path().filename().string().rfind(Store.InstanceTag, 0), 0u) << entry.path();
    EXPECT_TRUE(fs::is_directory(Store.WorkDir));
    EXPECT_EQ(EditorSession::ReadFile(path), "N10 G00 X1.\n");
}

TEST_F(StartupTest, OpensTheFileOfTheCommandLine) {
    std::string path = ed.WriteFile("my part.nc", "N10 G00 X1.\nN20 M30\n");
    ed.Start({path});
    EXPECT_EQ(Store.FileOpen, 1);
    EXPECT_EQ(Store.CurrentFile, path);
    EXPECT_EQ(ed.ui.StatusField(STATUS_TITLE), "my part.nc");
    EXPECT_EQ(ed.ui.StatusField(STATUS_MESSAGE), "Edit Mode...");
    EXPECT_EQ(ed.ScreenRow(0), "N10 G00 X1.");
    EXPECT_EQ(ed.ScreenRow(1), "N20 M30");
}

// A file named on the command line that does not exist is offered for creation, as Open
// does for a typed name; No leaves the editor with no file.
TEST_F(StartupTest, MissingFileIsOfferedForCreation) {
    ed.ui.ExpectMessageBox(IDNO, "nothere.nc does not exist.\nDo you want to create it?");
    ed.Start({"nothere.nc"});
    EXPECT_EQ(Store.FileOpen, 0);
    EXPECT_TRUE(Store.CurrentFile.empty());
    EXPECT_FALSE(fs::exists(ed.home + "/nothere.nc"));
}

TEST_F(StartupTest, MissingFileCreatedOnYesOpensWithOneEmptyRow) {
    ed.ui.ExpectMessageBox(IDYES, "new.nc does not exist.");
    ed.Start({"new.nc"});
    EXPECT_EQ(Store.FileOpen, 1);
    EXPECT_EQ(Store.CurrentFile, ed.home + "/new.nc");
    EXPECT_EQ(EditorSession::ReadFile(ed.home + "/new.nc"), "\n");
    EXPECT_EQ(ed.ui.StatusField(STATUS_TITLE), "new.nc");
    EXPECT_EQ(ed.ui.StatusField(STATUS_MESSAGE), "Edit Mode...");
}

TEST_F(StartupTest, CompareModeStartsAndEndsCleanly) {
    ed.WriteFile("a.nc", "X1\n");
    ed.WriteFile("b.nc", "X2\n");
    // Stop in the compare dialog before comparing: nothing is shown, the editor ends.
    ed.ui.ExpectDialog(IDD_COMPARE_FILES, [](HeadlessDialog &d) { d.Click(IDCANCEL); });
    EXPECT_EQ(ed.Start({"C", "a.nc", "b.nc"}), 0);
    EXPECT_FALSE(ed.ui.WindowExists());
    EXPECT_TRUE(ed.ui.Quit());
    EXPECT_EQ(ed.ui.QuitCode(), 0);
}

TEST_F(StartupTest, SecondStartHandsTheFileOverAndEnds) {
    std::string path = ed.WriteFile("second.nc", "X1\n");
    ed.ui.SetRunningEditor(true);
    EXPECT_EQ(ed.Start({path}), 0);
    EXPECT_FALSE(ed.ui.WindowExists());
    EXPECT_EQ(EditorSession::ReadFile(ed.home + "/newnm.fil"), path);
    EXPECT_EQ(ed.ui.Activations(), 1);
}

// A running editor that does not take the file (it is ending): the later start opens it in
// a window of its own, and removes the hand-off file it wrote.
TEST_F(StartupTest, SecondStartThatIsNotTakenOpensTheFileItself) {
    std::string path = ed.WriteFile("second.nc", "X1\n");
    ed.ui.SetRunningEditor(true);
    ed.ui.SetRunningEditorTakes(false);
    EXPECT_EQ(ed.Start({path}), 1);
    EXPECT_TRUE(ed.ui.WindowExists());
    EXPECT_EQ(Store.CurrentFile, path);
    EXPECT_EQ(ed.ScreenRow(0), "X1");
    EXPECT_FALSE(fs::exists(ed.home + "/newnm.fil"));
    EXPECT_EQ(ed.ui.Activations(), 0);
}

// While Exit asks about unsaved changes, a file handed over is not taken (it would end with
// this editor): the hand-off file stays for the later start, which opens it itself. Once
// Exit is cancelled, hand-overs are taken again.
TEST(Startup, AFileHandedOverWhileExitAsksIsLeftToTheLaterStart) {
    for (int answer : {IDNO, IDCANCEL}) {
        SCOPED_TRACE(answer == IDNO ? "No: the editor ends" : "Cancel: the editor stays");
        EditorSession session;
        std::string first = session.Open("X1\n");
        session.Type("A");
        std::string handed = session.WriteFile("handed.nc", "G01 X5.\n");
        session.ui.ExpectMessageBox(answer, "Save current changes?", [&] {
            session.WriteFile("newnm.fil", handed);
            session.ui.Send(WM_HANDOFF_FILE);
        });
        session.Command(IDM_EXIT);
        EXPECT_EQ(session.ui.HandoffAnswers(), std::vector<bool>{false});
        EXPECT_EQ(EditorSession::ReadFile(session.home + "/newnm.fil"), handed);
        EXPECT_EQ(EditorSession::ReadFile(first), "X1\n");
        if (answer == IDNO) {
            EXPECT_FALSE(session.ui.WindowExists());
            continue;
        }
        EXPECT_TRUE(session.ui.WindowExists());
        EXPECT_EQ(Store.CurrentFile, first);
        session.ui.ExpectMessageBox(IDNO, "Save current changes?");
        session.ui.Send(WM_HANDOFF_FILE);
        EXPECT_EQ(session.ui.HandoffAnswers(), (std::vector<bool>{false, true}));
        EXPECT_EQ(Store.CurrentFile, handed);
        EXPECT_EQ(session.ScreenRow(0), "G01 X5.");
        session.ExpectNoSurprises();
    }
}

TEST_F(StartupTest, SecondStartWithoutAFileOnlyActivates) {
    ed.ui.SetRunningEditor(true);
    EXPECT_EQ(ed.Start({"missing.nc"}), 0);
    EXPECT_FALSE(fs::exists(ed.home + "/newnm.fil"));
    EXPECT_EQ(ed.ui.Activations(), 1);
}

TEST_F(StartupTest, HandedOverFileIsOpened) {
    ed.Start();
    std::string path = ed.WriteFile("handed.nc", "G01 X5.\n");
    ed.WriteFile("newnm.fil", path);
    ed.ui.Send(WM_HANDOFF_FILE);
    EXPECT_FALSE(fs::exists(ed.home + "/newnm.fil"));
    EXPECT_EQ(Store.FileOpen, 1);
    EXPECT_EQ(Store.CurrentFile, path);
    EXPECT_EQ(ed.ScreenRow(0), "G01 X5.");
    EXPECT_TRUE(ed.ui.FileDialogs().empty()); // no dialog for a handed-over file
}

TEST_F(StartupTest, HandOverAsksAboutUnsavedChangesFirst) {
    std::string first = ed.Open("X1\n");
    ed.Type("A");
    std::string path = ed.WriteFile("handed.nc", "G01 X5.\n");
    ed.WriteFile("newnm.fil", path);
    ed.ui.ExpectMessageBox(IDYES, "Save current changes?");
    ed.ui.Send(WM_HANDOFF_FILE);
    EXPECT_EQ(EditorSession::ReadFile(first), "AX1\n");
    EXPECT_EQ(Store.CurrentFile, path);
}

// Cancel at the save question ends the hand-over: a later Open shows its dialog instead of
// opening the handed-over file unasked.
TEST_F(StartupTest, HandOverCancelledAtTheSaveQuestionIsForgotten) {
    std::string first = ed.Open("X1\n");
    ed.Type("A");
    std::string path = ed.WriteFile("handed.nc", "G01 X5.\n");
    ed.WriteFile("newnm.fil", path);
    ed.ui.ExpectMessageBox(IDCANCEL, "Save current changes?");
    ed.ui.Send(WM_HANDOFF_FILE);
    EXPECT_EQ(Store.CurrentFile, first);
    EXPECT_EQ(ed.StoreRow(0), "AX1");

    ed.ui.ExpectMessageBox(IDNO, "Save current changes?");
    ed.ui.ExpectFileDialog("");
    ed.Key('O', false, true);
    EXPECT_EQ(ed.ui.FileDialogs().size(), 1u);
    EXPECT_EQ(Store.CurrentFile, first);
}

TEST(Paths, JoinAndCompare) {
    EXPECT_EQ(JoinPath("/", "VTEDTMP"), "/VTEDTMP");
    EXPECT_EQ(JoinPath("/home/x", "VTEDTMP"), "/home/x/VTEDTMP");
    EXPECT_EQ(JoinPath("/home/x/", "a"), "/home/x/a");
    EXPECT_EQ(DirectoryOf("/a/b/c.nc"), "/a/b");
    EXPECT_EQ(DirectoryOf("/c.nc"), "/");
    EXPECT_EQ(TitleOf("/a/b/c.nc"), "c.nc");
    EXPECT_FALSE(HasText("   "));
    EXPECT_FALSE(HasText(""));
    EXPECT_TRUE(HasText(" a "));
    EXPECT_FALSE(FileExists("  "));
}

TEST(Paths, SameFileIsByInodeNotByName) {
    std::string dir = fs::temp_directory_path() / "vantor-samefile";
    fs::create_directories(dir);
    std::ofstream(dir + "/part.nc") << "a";
    std::ofstream(dir + "/PART.NC") << "b";
    fs::remove(dir + "/link.nc");
    fs::create_symlink(dir + "/part.nc", dir + "/link.nc");
    EXPECT_FALSE(SameFile(dir + "/part.nc", dir + "/PART.NC"));
    EXPECT_TRUE(SameFile(dir + "/part.nc", dir + "/link.nc"));
    EXPECT_TRUE(
        SameFile(dir + "/part.nc", dir + "/../" + fs::path(dir).filename().string() + "/part.nc"));
    EXPECT_FALSE(SameFile(dir + "/part.nc", dir + "/new.nc"));
    fs::remove_all(dir);
}

} // namespace
} // namespace vantor

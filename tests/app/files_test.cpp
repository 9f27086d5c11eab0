// Files, settings and work files: read-only settings, NUL files saved twice, read-only and
// missing files named at start, files that are not regular files, links and directories
// planted by someone else, a second user in a shared folder, and a file handed over while
// a dialog is open.
#include "app/app.h"
#include "colors/color_table.h"
#include "colors/colors_internal.h"
#include "platform/user_dir.h"
#include "resources/nc_dialog_ids.h"
#include "store/block_buffer.h"
#include "store/paths.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/other_user.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

// A test that would hang on a FIFO before it was refused fails instead of hanging.
struct HangGuard {
    HangGuard() { ::alarm(30); }
    ~HangGuard() { ::alarm(0); }
};

std::string Settings(std::uint32_t colorA, char reserved) {
    std::string image(2224, reserved);
    for (int i = 0; i < 224; ++i)
        image[static_cast<size_t>(i)] = 0;
    for (int i = 0; i < 4; ++i)
        image[static_cast<size_t>(i)] = static_cast<char>(colorA >> (8 * i));
    return image;
}

class FilesTest : public EditorTest {};

// A settings file that can be read but not written keeps its colours and its reserved
// bytes, and a save of the settings says it could not write instead of replacing it.
TEST_F(FilesTest, ReadOnlySettingsAreReadAsTheyAreAndNeverReplaced) {
    if (!CanBecomeAnotherUser() && ::geteuid() == 0)
        GTEST_SKIP();
    const std::string image = Settings(0x00336699, '\x5a');
    std::string path = ed.WriteFile("VTED.INI", image);
    ::chmod(path.c_str(), 0444);
    auto body = [&] {
        ed.Start();
        EXPECT_EQ(ColorTable[0].Color, 0x00336699u);
        EXPECT_EQ(App.SettingsImage[224], 0x5a);
        MutableColorTable[1].Color = 0x0000ff;
        EXPECT_EQ(SaveSettings(), -1);
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(EditorSession::ReadFile(path), image);
        ed.ExpectNoSurprises();
    };
    if (CanBecomeAnotherUser()) {
        GiveToOtherUser({ed.home});
        EXPECT_TRUE(RunAsOtherUser(body));
    } else {
        body();
    }
}

// The NUL question is asked once per file opened: a save reads the file back without
// asking again, and a Cancel there can no longer leave the editor with no file.
TEST_F(FilesTest, NulQuestionIsAskedOnceAndSavesKeepTheFileLoaded) {
    std::string text = "G01 X1";
    text += std::string(8, '\0');
    text += "\nG01 X2\n";
    std::string path = ed.WriteFile("nulls.nc", text);
    ed.ui.ExpectMessageBox(IDNO, "has NULLs");
    ed.Start({path});
    ASSERT_EQ(Store.FileOpen, 1);
    // Enter opens the file as it is: stripping would rewrite it on disk at once.
    EXPECT_EQ(ed.ui.MessageBoxes().back().flags & MB_DEFMASK, MB_DEFBUTTON2);
    for (const char *typed : {"A", "B"}) {
        ed.Type(typed);
        ed.Key('S', false, true);
        ed.ExpectNoSurprises();
        EXPECT_EQ(Store.FileOpen, 1);
        EXPECT_EQ(Store.CurrentFile, path);
        EXPECT_EQ(Store.Modified, 0);
    }
    EXPECT_EQ(EditorSession::ReadFile(path).substr(0, 8), "ABG01 X1");
    EXPECT_EQ(ed.StoreRow(0), "ABG01 X1");
}

// A file that may be read but not written opens view-only and says so; the next writable
// file is edited as usual.
TEST_F(FilesTest, ReadOnlyFileOpensViewOnlyWithAMessage) {
    if (!CanBecomeAnotherUser() && ::geteuid() == 0)
        GTEST_SKIP();
    std::string locked = ed.WriteFile("locked.nc", "G01 X1\n");
    std::string open = ed.WriteFile("open.nc", "G01 X2\n");
    ::chmod(locked.c_str(), 0444);
    auto body = [&] {
        ed.ui.ExpectMessageBox(IDOK,
                               "locked.nc can be read but not written: it is opened view-only");
        ed.Start({locked});
        EXPECT_EQ(Store.FileOpen, 1);
        EXPECT_EQ(Store.ViewOnly, 1);
        EXPECT_FALSE(ed.ui.IsMenuItemEnabled(IDM_SAVE));
        ed.Type("Z");
        EXPECT_EQ(ed.StoreRow(0), "G01 X1");
        ed.ui.ExpectFileDialog(open);
        ed.Command(IDM_OPEN);
        EXPECT_EQ(Store.ViewOnly, 0);
        ed.Type("Z");
        EXPECT_EQ(ed.StoreRow(0), "ZG01 X2");
        ed.ExpectNoSurprises();
    };
    if (CanBecomeAnotherUser()) {
        GiveToOtherUser({ed.home});
        EXPECT_TRUE(RunAsOtherUser(body));
    } else {
        body();
    }
}

// A FIFO, a device or a directory named as the file to open is refused with a message;
// nothing waits on it.
TEST_F(FilesTest, OnlyRegularFilesAreOpened) {
    HangGuard guard;
    std::string fifo = ed.home + "/fifo.nc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(ed.home + "/folder.nc");
    ed.ui.ExpectMessageBox(IDOK, "fifo.nc not opened: it is not a regular file");
    ed.Start({fifo});
    EXPECT_EQ(Store.FileOpen, 0);
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/zero", "it is not a regular file"}, {ed.home + "/folder.nc", "Is a directory"}};
    for (const auto &[path, reason] : cases) {
        ed.ui.ExpectFileDialog(path);
        ed.ui.ExpectMessageBox(IDOK, path + " not opened: " + reason);
        ed.Command(IDM_OPEN);
        EXPECT_EQ(Store.FileOpen, 0);
    }
}

TEST_F(FilesTest, AFifoAsSettingsOrHandOffFileIsNotWaitedOn) {
    HangGuard guard;
    ASSERT_EQ(::mkfifo((ed.home + "/VTED.INI").c_str(), 0600), 0);
    ASSERT_EQ(ed.Start(), 1);
    EXPECT_EQ(ColorTable[0].Color, 0u);
    EXPECT_TRUE(fs::is_fifo(ed.home + "/VTED.INI")) << "left as the user made it";
    ASSERT_EQ(::mkfifo((ed.home + "/newnm.fil").c_str(), 0600), 0);
    ed.ui.Send(WM_HANDOFF_FILE);
    EXPECT_EQ(ed.ui.HandoffAnswers(), std::vector<bool>{false});
    EXPECT_EQ(Store.FileOpen, 0);
}

// A hand-off file that is a link is not followed: someone else may have put it there.
TEST_F(FilesTest, AHandOffFileThatIsALinkIsRefused) {
    ed.Start();
    std::string target = ed.WriteFile("elsewhere.txt", ed.WriteFile("victim.nc", "G01\n"));
    fs::create_symlink(target, ed.home + "/newnm.fil");
    ed.ui.Send(WM_HANDOFF_FILE);
    EXPECT_EQ(ed.ui.HandoffAnswers(), std::vector<bool>{false});
    EXPECT_EQ(Store.FileOpen, 0);
}

// Links planted under the names of the change file and the cut file (the tag shows in the
// names of the other work files) do not make the editor write into the files they name.
TEST_F(FilesTest, WorkFilesNeverWriteThroughAPlantedLink) {
    ASSERT_EQ(ed.Start(), 1);
    std::string victim1 = ed.WriteFile("victim1", "keep me\n");
    std::string victim2 = ed.WriteFile("victim2", "keep me too\n");
    std::string victim3 = ed.WriteFile("victim3", "and me\n");
    fs::create_symlink(victim1, Store.WorkDir + "/" + Store.InstanceTag + "chng.txt");
    fs::create_symlink(victim2, Store.WorkDir + "/" + Store.InstanceTag + "CUT.INX");
    fs::create_symlink(victim3, Store.WorkDir + "/" + Store.InstanceTag + "undo.his");
    std::string path = ed.WriteFile("part.nc", "G01 X1\nG01 X2\n");
    ed.ui.ExpectFileDialog(path);
    ed.Command(IDM_OPEN);
    ASSERT_EQ(Store.FileOpen, 1);
    ed.Type("N10 ");
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN, true);
    ed.Command(IDM_COPY);
    ed.Key('S', false, true);
    EXPECT_EQ(EditorSession::ReadFile(victim1), "keep me\n");
    EXPECT_EQ(EditorSession::ReadFile(victim2), "keep me too\n");
    EXPECT_EQ(EditorSession::ReadFile(victim3), "and me\n");
    EXPECT_EQ(EditorSession::ReadFile(path), "N10 G01 X1\nG01 X2\n");
}

// The work directory's usual name taken by a link, or by another user's open directory,
// is not used: the editor works in a directory only it can open.
TEST_F(FilesTest, AWorkDirectoryMadeInAdvanceBySomeoneElseIsNotUsed) {
    std::string tmp = ed.home + "/tmp";
    fs::create_directory(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    std::string usual = tmp + "/vantor-" + std::to_string(::geteuid());
    std::string trap = ed.home + "/trap";
    fs::create_directory(trap);
    ::chmod(trap.c_str(), 0777);
    // Where an editor used to put its work files, made open to all.
    fs::create_directory(ed.home + "/VTEDTMP");
    ::chmod((ed.home + "/VTEDTMP").c_str(), 0777);
    if (CanBecomeAnotherUser()) {
        fs::create_directory(usual);
        ::chmod(usual.c_str(), 0777);
        GiveToOtherUser({usual, trap, ed.home + "/VTEDTMP"});
    } else {
        fs::create_directory_symlink(trap, usual);
    }
    // Said once, at the start that found it so.
    ed.ui.ExpectMessageBox(IDOK, "The work folder " + usual +
                                     " belongs to another user or is a link, so this editor "
                                     "keeps its work files in " +
                                     usual + "-");
    std::string path = ed.Open("G01 X1\n");
    ASSERT_EQ(Store.FileOpen, 1);
    struct stat st;
    ASSERT_EQ(::lstat(Store.WorkDir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(st.st_mode & 077, 0u) << Store.WorkDir;
    EXPECT_NE(Store.WorkDir, usual);
    ed.Type("N1 ");
    ed.Key('S', false, true);
    EXPECT_EQ(EditorSession::ReadFile(path), "N1 G01 X1\n");
    EXPECT_TRUE(fs::is_empty(trap));
    std::string own = Store.WorkDir;
    ed.Command(IDM_EXIT);
    EXPECT_FALSE(fs::exists(own)) << "a directory made for this editor alone goes with it";
}

// The usual name taken by someone else, and no directory of our own can be made beside it
// (another user filled the shared folder): the editor never works in the other's directory.
TEST_F(FilesTest, NoWorkDirectoryOfSomeoneElseEvenWhenNoneCanBeMadeBesideIt) {
    // Made by the test (root, or this user), where the editor's user may not make anything.
    std::string tmp = ed.home + "/tmp";
    std::string trap = ed.home + "/trap";
    fs::create_directory(tmp);
    fs::create_directory(trap);
    ::chmod(trap.c_str(), 0777);
    const unsigned editorUid = CanBecomeAnotherUser() ? kOtherUid : ::geteuid();
    std::string usual = tmp + "/vantor-" + std::to_string(editorUid);
    fs::create_directory_symlink(trap, usual);
    ::chmod(tmp.c_str(), 0555);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::unsetenv("XDG_RUNTIME_DIR");
    auto body = [&] {
        ed.ui.ExpectMessageBox(IDOK, "The work folder " + usual + " belongs to another user");
        std::string path = ed.Open("G01 X1\n");
        ASSERT_EQ(Store.FileOpen, 1);
        EXPECT_NE(Store.WorkDir.rfind(tmp, 0), 0u) << Store.WorkDir;
        EXPECT_TRUE(IsUserOnlyDirectory(Store.WorkDir)) << Store.WorkDir;
        ed.Type("N1 ");
        ed.Key(VK_RETURN);
        ed.Key('S', false, true);
        EXPECT_EQ(EditorSession::ReadFile(path), "N1 \nG01 X1\n");
        EXPECT_TRUE(fs::is_empty(trap)) << "a work file in the other's directory";
    };
    if (CanBecomeAnotherUser()) {
        GiveToOtherUser({ed.home});
        // tmp and what is in it stay the test's own.
        (void)!::lchown(tmp.c_str(), 0, 0);
        (void)!::lchown(usual.c_str(), 0, 0);
        (void)!::lchown(trap.c_str(), 0, 0);
        EXPECT_TRUE(RunAsOtherUser(body));
    } else {
        body();
    }
    ::chmod(tmp.c_str(), 0755);
}

// A $TMPDIR that anyone may write without the sticky bit is not where the work directory goes
// (another user could rename it away and put theirs in its place): the user's runtime
// directory is. And the directory is reached through what was checked at start: a link put in
// its place later is not followed by any work file.
TEST_F(FilesTest, WorkFilesStayInTheDirectoryCheckedAtStart) {
    std::string tmp = ed.home + "/tmp";
    std::string runtime = ed.home + "/runtime";
    std::string trap = ed.home + "/trap";
    for (const std::string &d : {tmp, runtime, trap})
        fs::create_directory(d);
    ::chmod(tmp.c_str(), 0777);
    ::chmod(runtime.c_str(), 0700);
    ::chmod(trap.c_str(), 0777);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ASSERT_EQ(ed.Start(), 1);
    std::string work = Store.WorkDir;
    EXPECT_EQ(DirectoryOf(work), runtime);
    EXPECT_TRUE(fs::is_empty(tmp));
    // The name now leads elsewhere.
    fs::rename(work, work + ".moved");
    fs::create_directory_symlink(trap, work);
    std::string path = ed.WriteFile("part.nc", "G01 X1\nG01 X2\n");
    ed.ui.ExpectFileDialog(path);
    ed.Command(IDM_OPEN);
    ASSERT_EQ(Store.FileOpen, 1);
    ed.Type("N10 ");
    ed.Key(VK_DOWN);
    ed.Key(VK_DOWN, true);
    ed.Command(IDM_COPY);
    ed.Key('S', false, true);
    EXPECT_EQ(EditorSession::ReadFile(path), "N10 G01 X1\nG01 X2\n");
    EXPECT_TRUE(fs::is_empty(trap)) << "a work file made through the link";
    EXPECT_FALSE(fs::is_empty(work + ".moved"));
    ed.Command(IDM_EXIT);
    EXPECT_TRUE(fs::is_empty(trap));
}

// Two users edit files in one shared folder; neither can read the other's work files.
TEST_F(FilesTest, TwoUsersEditInASharedFolder) {
    if (!CanBecomeAnotherUser())
        GTEST_SKIP() << "needs a second user";
    // Both start in the shared folder, as users in a shop do.
    std::string shared = ed.home + "/shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    ::chmod(ed.home.c_str(), 0755);
    fs::current_path(shared);
    ::unsetenv("TMPDIR");
    std::string mine = ed.WriteFile(shared + "/mine.nc", "G01 X1\n");
    std::string theirs = ed.WriteFile(shared + "/theirs.nc", "G01 X2\n");
    GiveToOtherUser({theirs});
    ed.Start({mine});
    ASSERT_EQ(Store.FileOpen, 1);
    ed.Type("N1 ");
    ed.Key(VK_DOWN);
    std::string changeFile = Store.ChangeFilePath;
    ASSERT_TRUE(fs::exists(changeFile));
    std::string otherHome = ed.home + "/other-home";
    fs::create_directory(otherHome);
    GiveToOtherUser({otherHome});
    EXPECT_TRUE(RunAsOtherUser([&] {
        ResetAllState();
        ::setenv("VANTOR_HOME", otherHome.c_str(), 1);
        HeadlessPlatform ui;
        SetPlatform(&ui);
        EXPECT_EQ(StartEditor({"theirs.nc"}), 1);
        EXPECT_EQ(Store.FileOpen, 1);
        EXPECT_EQ(Store.CurrentFile, theirs);
        for (const std::string &f : ui.Failures())
            ADD_FAILURE() << f;
        ui.TypeText("Z");
        ui.PressKey('S', false, true);
        EXPECT_EQ(EditorSession::ReadFile(theirs), "ZG01 X2\n");
        EXPECT_LT(::open(changeFile.c_str(), O_RDONLY), 0) << "another user's change file";
        EXPECT_NE(Store.WorkDir, DirectoryOf(changeFile));
        EXPECT_TRUE(ui.Failures().empty());
    }));
    ed.Key('S', false, true);
    EXPECT_EQ(EditorSession::ReadFile(mine), "N1 G01 X1\n");
    for (const auto &entry : fs::directory_iterator(shared))
        EXPECT_TRUE(entry.path() == mine || entry.path() == theirs) << entry.path();
}

// A file handed over while a dialog is open waits until the dialog has closed: the dialog
// works on the file it was opened on, and the handed file opens afterwards.
TEST_F(FilesTest, AFileHandedOverWhileADialogIsOpenWaitsForIt) {
    std::string first = ed.Open("N5 G01 X1\nN7 G01 X2\n", "bracket.nc");
    std::string other = ed.WriteFile("other.nc", "G00 Z5\n");
    ed.ui.ExpectDialog(IDD_RENUMBER, [&](HeadlessDialog &d) {
        ed.WriteFile("newnm.fil", other);
        ed.ui.Send(WM_HANDOFF_FILE);
        EXPECT_EQ(ed.ui.HandoffAnswers(), std::vector<bool>{true}) << "answered at once";
        EXPECT_EQ(Store.CurrentFile, first) << "not switched under the dialog";
        d.Click(IDOK);
    });
    ed.ui.ExpectMessageBox(IDOK, "Renumber Complete.");
    ed.ui.ExpectMessageBox(IDYES, "Save current changes? " + first);
    ed.Command(IDM_RENUM);
    EXPECT_EQ(EditorSession::ReadFile(first), "N0001 G01 X1\nN0002 G01 X2\n");
    EXPECT_EQ(Store.CurrentFile, other);
    EXPECT_EQ(ed.StoreRow(0), "G00 Z5");
    EXPECT_EQ(EditorSession::ReadFile(other), "G00 Z5\n");
}

} // namespace
} // namespace vantor

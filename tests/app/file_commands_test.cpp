// The File menu: Open, Close, Save, Save As, Merge, Exit and their questions and dialogs.
#include "app/app.h"
#include "app/file_commands.h"
#include "tests/support/editor_fixture.h"
#include "view/view.h"

#include <filesystem>
#include <sys/stat.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

ino_t Inode(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class FileCommandsTest : public EditorTest {};

TEST(FileFilter, StatesOfTheThreeModes) {
    ResetFileDialogState();
    struct Case {
        int mode;
        std::string path;
        int result;
    };
    // 1 "All NC programs", 2 to 10 one NC extension each, 11 to 14 the other listed types,
    // 15 "All Files".
    const Case cases[] = {
        {0, "/w/part.NC", 1},
        {0, "/w/part.nc", 1},
        {0, "/w/part.nci", 11},
        {0, "/w/a.doc", 12},
        {0, "/w/a.igs", 13},
        {0, "/w/a.PST", 14},
        {0, "/w/noext", 1},
        {2, "/w/noext", 15},
        {2, "/w/a.Nc", 1},
        {0, "/w/a.xyz", 0},
        // Every NC program's extension the desktop knows: "All NC programs".
        {2, "/w/a.tap", 1},
        {0, "/w/a.ngc", 1},
        {2, "/w/a.MPF", 1},
        {2, "/w/a.spf", 1},
        {2, "/w/a.cnc", 1},
        {2, "/w/a.ptp", 1},
        {2, "/w/a.gcode", 1},
        {2, "/w/1001.H", 1},
        // A dot in a directory name is not an extension.
        {2, "/w/v1.2/noext", 15},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FileFilterState(c.mode, c.path), c.result) << c.mode << " " << c.path;

    ResetFileDialogState();
    FileFilterState(0, "/w/dir/part.xyz");
    EXPECT_EQ(FileDialogs.StartupExtension, "xyz");
    EXPECT_EQ(FileDialogs.StartupDir, "/w/dir");
    FileFilterState(1, "");
    EXPECT_EQ(FileDialogs.CustomFilterExtension, "xyz");
    EXPECT_EQ(FileDialogs.DialogExtension, "xyz");
    EXPECT_EQ(FileDialogs.DialogStartDir, "/w/dir");
    FileFilterState(2, "/w/other/b.nc");
    EXPECT_TRUE(FileDialogs.DialogExtension.empty());
    EXPECT_EQ(FileDialogs.DialogStartDir, "/w/other");
}

TEST_F(FileCommandsTest, OpenThroughTheDialog) {
    ed.Start();
    std::string path = ed.WriteFile("bracket.nc", "N10 G00 X1.\nN20 M30\n");
    ed.ui.ExpectFileDialog(path);
    ed.Key('O', false, true);
    ASSERT_EQ(ed.ui.FileDialogs().size(), 1u);
    const FileDialogRequest &r = ed.ui.FileDialogs()[0];
    EXPECT_EQ(r.caption, "Open file ");
    EXPECT_FALSE(r.save);
    ASSERT_EQ(r.filters.size(), 15u);
    EXPECT_EQ(r.filters[0].first, "All NC programs");
    EXPECT_EQ(r.filters[0].second, "*.nc *.ngc *.tap *.cnc *.mpf *.spf *.ptp *.gcode *.h");
    std::vector<std::string> patterns;
    for (size_t i = 1; i < 10; ++i)
        patterns.push_back(r.filters[i].second);
    EXPECT_EQ(patterns, (std::vector<std::string>{"*.NC", "*.NGC", "*.TAP", "*.CNC", "*.MPF",
                                                  "*.SPF", "*.PTP", "*.GCODE", "*.H"}));
    EXPECT_EQ(r.filters[1].first, "NC Files   *.NC");
    EXPECT_EQ(r.filters[9].first, "Heidenhain Files  *.H");
    EXPECT_EQ(r.filters[10].first, "NCI Files  *.NCI");
    EXPECT_EQ(r.filters[14].first, "All Files  *.*");
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.fileName, "") << "Open starts with no name";
    EXPECT_TRUE(r.confirmCreate);
    EXPECT_TRUE(r.confirmOverwrite);
    EXPECT_EQ(Store.FileOpen, 1);
    EXPECT_EQ(ed.ScreenRow(0), "N10 G00 X1.");
    EXPECT_EQ(ed.ui.StatusField(STATUS_TITLE), "bracket.nc");
}

TEST_F(FileCommandsTest, CancelledOpenKeepsTheFile) {
    std::string path = ed.Open("X1\n");
    ed.ui.ExpectFileDialog("");
    ed.Command(IDM_OPEN);
    EXPECT_EQ(Store.FileOpen, 1);
    EXPECT_EQ(Store.CurrentFile, path);
}

TEST_F(FileCommandsTest, OpenAsksAboutChanges) {
    std::string first = ed.Open("X1\n");
    std::string second = ed.WriteFile("second.nc", "Y2\n");
    ed.Type("A");

    ed.ui.ExpectMessageBox(IDCANCEL, "Save current changes?");
    ed.Command(IDM_OPEN); // Cancel: no dialog, nothing changes
    EXPECT_EQ(Store.CurrentFile, first);
    EXPECT_EQ(Store.Modified, 1);

    ed.ui.ExpectMessageBox(IDNO, "Save current changes?");
    ed.ui.ExpectFileDialog(second);
    ed.Command(IDM_OPEN);
    EXPECT_EQ(Store.CurrentFile, second);
    EXPECT_EQ(EditorSession::ReadFile(first), "X1\n");

    ed.Type("B");
    ed.ui.ExpectMessageBox(IDYES, "Save current changes?");
    ed.ui.ExpectFileDialog(first);
    ed.Command(IDM_OPEN);
    EXPECT_EQ(EditorSession::ReadFile(second), "BY2\n");
    EXPECT_EQ(Store.CurrentFile, first);
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(FileCommandsTest, UnusualExtensionGetsACustomFilterUntilAnNcFileIsOpened) {
    std::string tap = ed.Open("G0 X1\n", "part.tap.xyz");
    std::string nc = ed.WriteFile("plate.NC", "G1 X2\n");
    ed.ui.ExpectFileDialog(nc);
    ed.Command(IDM_OPEN);
    ed.ui.ExpectFileDialog("");
    ed.Command(IDM_OPEN);
    const auto &requests = ed.ui.FileDialogs();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].customDisplay, "Custom *.xyz");
    EXPECT_EQ(requests[0].customPattern, "*.xyz");
    EXPECT_EQ(requests[0].filterIndex, 0);
    EXPECT_EQ(requests[0].defaultExtension, "xyz");
    EXPECT_EQ(requests[0].startDir, ed.home);
    EXPECT_TRUE(requests[1].customDisplay.empty());
    EXPECT_EQ(requests[1].filterIndex, 1);
    EXPECT_TRUE(requests[1].defaultExtension.empty());
    (void)tap;
}

TEST_F(FileCommandsTest, SaveWithoutChangesWritesNothing) {
    std::string path = ed.Open("X1\nY2\n");
    ino_t before = Inode(path);
    ed.Key('S', false, true);
    EXPECT_EQ(Inode(path), before);
    EXPECT_EQ(EditorSession::ReadFile(path), "X1\nY2\n");
}

TEST_F(FileCommandsTest, SaveWritesTheChangedRowOnly) {
    std::string path = ed.Open("N10 X1.\r\nN20 Y2.\r\nN30 M30\r\n");
    ed.Key(VK_DOWN);
    ed.Key(VK_END);
    ed.Type(" Z3.");
    ed.Key('S', false, true);
    EXPECT_EQ(EditorSession::ReadFile(path), "N10 X1.\r\nN20 Y2. Z3.\r\nN30 M30\r\n");
    EXPECT_EQ(Store.Modified, 0);
    EXPECT_EQ(View.CurrentRow, 1); // the caret keeps its row
    EXPECT_EQ(ed.StoreRowType(1), 'O');
}

TEST_F(FileCommandsTest, SaveAsStartsWithTheFilesNameAndEachFilterGivesItsExtension) {
    struct Case {
        const char *file;
        std::vector<std::string> extensions; // of the first three filters and "All Files"
    } cases[] = {
        {"o78244.nc", {"nc", "nc", "ngc", ""}},
        // Spelt as the loaded file spells it.
        {"O1000.NGC", {"NGC", "nc", "NGC", ""}},
        {"part.doc", {"nc", "nc", "ngc", ""}},
    };
    for (const Case &c : cases) {
        ed.Open("X1\n", c.file);
        ed.ui.ExpectFileDialog("");
        ed.Command(IDM_SAVEAS);
        const FileDialogRequest &r = ed.ui.FileDialogs().back();
        EXPECT_EQ(r.fileName, c.file);
        ASSERT_EQ(r.filterExtensions.size(), r.filters.size());
        EXPECT_EQ((std::vector<std::string>{r.filterExtensions[0], r.filterExtensions[1],
                                            r.filterExtensions[2], r.filterExtensions.back()}),
                  c.extensions)
            << c.file;
    }
}

TEST_F(FileCommandsTest, SaveAsToANewFileAndOntoTheCurrentOne) {
    std::string path = ed.Open("X1\n");
    ed.Type("A");
    std::string copy = ed.home + "/copy.nc";
    ed.ui.ExpectFileDialog(copy);
    ed.Command(IDM_SAVEAS);
    ASSERT_EQ(ed.ui.FileDialogs().size(), 1u);
    EXPECT_EQ(ed.ui.FileDialogs()[0].caption, "Save As ");
    EXPECT_TRUE(ed.ui.FileDialogs()[0].save);
    EXPECT_EQ(EditorSession::ReadFile(copy), "AX1\n");
    EXPECT_EQ(EditorSession::ReadFile(path), "X1\n");
    EXPECT_EQ(Store.CurrentFile, copy);
    EXPECT_EQ(ed.ui.StatusField(STATUS_TITLE), "copy.nc");
    EXPECT_EQ(Store.Modified, 0);

    // Onto the current file by another spelling of its path: saved in place.
    ed.Type("B");
    ed.ui.ExpectFileDialog(ed.home + "/./copy.nc");
    ed.Command(IDM_SAVEAS);
    EXPECT_EQ(EditorSession::ReadFile(copy), "ABX1\n"); // the caret kept its place
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(FileCommandsTest, NamesDifferingInCaseAreDifferentFiles) {
    std::string lower = ed.Open("X1\n", "part.nc");
    std::string upper = ed.WriteFile("PART.NC", "UPPER\n");
    ed.Type("A");
    ed.ui.ExpectFileDialog(upper);
    ed.Command(IDM_SAVEAS);
    EXPECT_EQ(EditorSession::ReadFile(upper), "AX1\n");
    EXPECT_EQ(EditorSession::ReadFile(lower), "X1\n");
}

TEST_F(FileCommandsTest, CloseAsksAndCancelKeepsTheFile) {
    std::string path = ed.Open("X1\n");
    ed.Type("A");
    ed.ui.ExpectMessageBox(IDCANCEL, "Save current changes?");
    ed.Command(IDM_CLOSE);
    EXPECT_EQ(Store.FileOpen, 1);
    EXPECT_EQ(ed.StoreRow(0), "AX1");

    ed.ui.ExpectMessageBox(IDNO);
    ed.Command(IDM_CLOSE);
    EXPECT_EQ(Store.FileOpen, 0);
    EXPECT_EQ(EditorSession::ReadFile(path), "X1\n");
    EXPECT_EQ(ed.ui.StatusField(STATUS_TITLE), std::string(45, ' '));
    EXPECT_EQ(ed.ScreenRow(0), "");
    EXPECT_FALSE(ed.ui.IsMenuItemEnabled(IDM_SAVE));
}

TEST_F(FileCommandsTest, ExitAsksAboutChanges) {
    std::string path = ed.Open("X1\n");
    ed.Type("A");
    ed.ui.ExpectMessageBox(IDCANCEL);
    ed.Command(IDM_EXIT);
    EXPECT_TRUE(ed.ui.WindowExists());
    ed.ui.ExpectMessageBox(IDYES);
    ed.Command(IDM_EXIT);
    EXPECT_FALSE(ed.ui.WindowExists());
    EXPECT_EQ(EditorSession::ReadFile(path), "AX1\n");
}

TEST_F(FileCommandsTest, FailedSaveSaysSoAndKeepsTheChanges) {
    fs::create_directory(ed.home + "/gone");
    std::string path = ed.WriteFile("gone/part.nc", "X1\n");
    ed.Start({path});
    ed.Type("A");
    fs::remove_all(ed.home + "/gone");
    ed.ui.ExpectMessageBox(IDOK);
    ed.Key('S', false, true);
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_EQ(ed.StoreRow(0), "AX1");
    // Exit asks again; a save that fails again keeps the window.
    ed.ui.ExpectMessageBox(IDYES, "Save current changes?");
    ed.ui.ExpectMessageBox(IDOK);
    ed.Command(IDM_EXIT);
    EXPECT_TRUE(ed.ui.WindowExists());
}

TEST_F(FileCommandsTest, MergeInsertsAtTheCaretAndExitWithNoRestores) {
    std::string path = ed.Open("A\nB\nC\n");
    std::string other = ed.WriteFile("other.nc", "X1\nX2\n");
    ed.Key(VK_DOWN);
    ed.ui.ExpectMessageBox(IDYES, "The Merge function will save any pending changes");
    ed.ui.ExpectFileDialog(other);
    ed.Command(IDM_MERGE);
    EXPECT_EQ(EditorSession::ReadFile(path), "A\nX1\nX2\nB\nC\n");
    EXPECT_EQ(ed.StoreRow(1), "X1");
    EXPECT_EQ(Store.Modified, 1);
    ed.ui.ExpectMessageBox(IDNO, "Save current changes?");
    ed.Command(IDM_EXIT);
    EXPECT_EQ(EditorSession::ReadFile(path), "A\nB\nC\n");
    for (const auto &e : fs::directory_iterator(ed.home))
        EXPECT_NE(e.path().filename().string().rfind("DX", 0), 0u) << e.path();
}

TEST_F(FileCommandsTest, MergeThenCloseWithNoKeepsTheMerge) {
    std::string path = ed.Open("A\nB\n");
    std::string other = ed.WriteFile("other.nc", "X1\n");
    ed.ui.ExpectMessageBox(IDYES);
    ed.ui.ExpectFileDialog(other);
    ed.Command(IDM_MERGE);
    ed.ui.ExpectMessageBox(IDNO);
    ed.Command(IDM_CLOSE);
    EXPECT_EQ(EditorSession::ReadFile(path), "X1\nA\nB\n");
    ed.Command(IDM_EXIT); // nothing asked: no file open
    EXPECT_EQ(EditorSession::ReadFile(path), "X1\nA\nB\n");
}

// After Save As the merge backup of the file left behind no longer stands for the loaded
// file: a merge into the new file keeps its own backup, which Exit with No puts back.
TEST_F(FileCommandsTest, MergeAfterSaveAsIsUndoneByExitWithNo) {
    std::string first = ed.Open("A\n");
    std::string other = ed.WriteFile("other.nc", "X\n");
    ed.ui.ExpectMessageBox(IDYES);
    ed.ui.ExpectFileDialog(other);
    ed.Command(IDM_MERGE);
    std::string second = ed.home + "/second.nc";
    ed.ui.ExpectFileDialog(second);
    ed.Command(IDM_SAVEAS);
    ASSERT_EQ(EditorSession::ReadFile(second), "X\nA\n");

    ed.ui.ExpectMessageBox(IDYES);
    ed.ui.ExpectFileDialog(other);
    ed.Command(IDM_MERGE);
    ASSERT_EQ(EditorSession::ReadFile(second), "X\nX\nA\n");
    ed.ui.ExpectMessageBox(IDNO, "Save current changes?");
    ed.Command(IDM_EXIT);
    EXPECT_FALSE(ed.ui.WindowExists());
    EXPECT_EQ(EditorSession::ReadFile(second), "X\nA\n");
    // The first file keeps the merge it was saved with, and its backup stays beside it.
    EXPECT_EQ(EditorSession::ReadFile(first), "X\nA\n");
    EXPECT_EQ(EditorSession::ReadFile(ed.home + "/DX1"), "A\n");
    EXPECT_FALSE(fs::exists(ed.home + "/DX2"));
}

TEST_F(FileCommandsTest, MergeDeclinedOrCancelledChangesNothing) {
    std::string path = ed.Open("A\n");
    ed.ui.ExpectMessageBox(IDNO);
    ed.Command(IDM_MERGE);
    ed.ui.ExpectMessageBox(IDYES);
    ed.ui.ExpectFileDialog("");
    ed.Command(IDM_MERGE);
    EXPECT_EQ(EditorSession::ReadFile(path), "A\n");
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(FileCommandsTest, MergeWithItselfSavesFirstThenRefuses) {
    std::string path = ed.Open("A\nB\n");
    ed.Type("Z");
    ed.ui.ExpectMessageBox(IDYES);
    ed.ui.ExpectFileDialog(path);
    ed.ui.ExpectMessageBox(IDOK, "Cannot merge file with itself.");
    ed.Command(IDM_MERGE);
    EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Merge Error");
    EXPECT_EQ(EditorSession::ReadFile(path), "ZA\nB\n");
    EXPECT_EQ(Store.Modified, 0);
}

} // namespace
} // namespace vantor

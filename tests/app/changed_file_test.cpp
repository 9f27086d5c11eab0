// Another program changes the open file: renamed over (as CAM systems and most programs
// save), written in place, or deleted. The editor asks when it gets the focus and before
// every save, and never saves a mix of two versions.
#include "tests/support/editor_fixture.h"

#include "app/main_window.h"
#include "store/paths.h"
#include "view/view.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {
namespace {

const char *const kOld = "N10 G00 X0\nN20 G01 X1\nN30 G01 X2\nN40 G01 X3\nN50 M30\n";
const char *const kNew = "(NEW VERSION)\nN10 G00 X0\nN20 G01 X9\nN30 M30\n";
const char *const kReplacedQuestion =
    " has been changed by another program. Reload it (your unsaved changes are lost) or keep "
    "your version?";

class ChangedFileTest : public EditorTest {
  protected:
    void SetUp() override {
        path = ed.Open(kOld);
        ed.Key(VK_DOWN);
        ed.Type("TYPED ");
        ed.Key(VK_DOWN); // the row reaches the store
    }
    // What another program does when it saves: a new file renamed over the old one.
    void RenameNewVersionOver(const std::string &text = kNew) {
        std::string temp = ed.WriteFile("cam-output.tmp", text);
        ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
    }
    void WriteInPlace(const std::string &text) {
        int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }
    void Focus() { ed.ui.Send(WM_SETFOCUS); }
    unsigned LastButtons() const { return ed.ui.MessageBoxes().back().flags & MB_BUTTONMASK; }
    std::string path;
    const std::string edited = "N10 G00 X0\nTYPED N20 G01 X1\nN30 G01 X2\nN40 G01 X3\nN50 M30\n";
};

TEST_F(ChangedFileTest, RenamedOverKeepThenSaveWritesTheUsersVersionThroughTheSafeSave) {
    RenameNewVersionOver();
    ed.ui.ExpectMessageBox(IDNO, path + kReplacedQuestion);
    Focus();
    EXPECT_EQ(LastButtons(), MB_RELOADKEEP);
    // The loaded file stays open: the rows not edited are still those the user saw.
    EXPECT_EQ(ed.StoreRow(3), "N40 G01 X3");
    Focus(); // kept: not asked again
    struct stat before;
    ::stat(path.c_str(), &before);
    ed.Command(IDM_SAVE);
    EXPECT_EQ(ed.ReadFile(path), edited);
    struct stat after;
    ::stat(path.c_str(), &after);
    EXPECT_NE(after.st_ino, before.st_ino) << "the other program's file was written into";
    Focus(); // the saved file is the loaded one now
}

TEST_F(ChangedFileTest, RenamedOverReloadShowsTheNewVersion) {
    RenameNewVersionOver();
    ed.ui.ExpectMessageBox(IDYES, kReplacedQuestion);
    Focus();
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"(NEW VERSION)", "N10 G00 X0", "N20 G01 X9",
                                                        "N30 M30", ""}));
    EXPECT_EQ(Store.Modified, 0);
    EXPECT_LE(View.CurrentRow, Store.LastRow);
    EXPECT_EQ(ed.ScreenRow(0), "(NEW VERSION)");
}

TEST_F(ChangedFileTest, SaveWithoutTheFocusAsksFirst) {
    RenameNewVersionOver();
    ed.ui.ExpectMessageBox(IDNO, kReplacedQuestion);
    ed.Command(IDM_SAVE);
    EXPECT_EQ(ed.ReadFile(path), edited);
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(ChangedFileTest, ExitWithSaveAsksAndReloadEndsWithoutWriting) {
    RenameNewVersionOver();
    ed.ui.ExpectMessageBox(IDYES, "Save current changes?");
    ed.ui.ExpectMessageBox(IDYES, kReplacedQuestion);
    ed.ui.Send(WM_CLOSE);
    EXPECT_FALSE(ed.ui.WindowExists());
    EXPECT_EQ(ed.ReadFile(path), kNew);
}

// Written in place, the loaded file cannot give the rows the user did not edit any more:
// neither Save nor Save As writes a mix; the edited rows can be saved elsewhere.
TEST_F(ChangedFileTest, ChangedInPlaceIsNeverSavedAsAMix) {
    WriteInPlace("N10 CHANGED BY ANOTHER PROGRAM\n");
    ed.ui.ExpectMessageBox(IDCANCEL, "has been changed by another program while it was open");
    Focus();
    EXPECT_EQ(LastButtons(), MB_RELOADSAVEAS);
    ed.ui.ExpectMessageBox(IDCANCEL, "can no longer be read as you saw them");
    ed.Command(IDM_SAVE);
    EXPECT_EQ(ed.ReadFile(path), "N10 CHANGED BY ANOTHER PROGRAM\n");
    EXPECT_EQ(Store.Modified, 1);
    ed.ui.ExpectFileDialog(ed.home + "/other.nc");
    ed.ui.ExpectMessageBox(IDCANCEL, "can no longer be read as you saw them");
    ed.Command(IDM_SAVEAS);
    EXPECT_FALSE(FileExists(ed.home + "/other.nc"));
    EXPECT_EQ(ed.ReadFile(path), "N10 CHANGED BY ANOTHER PROGRAM\n");
}

TEST_F(ChangedFileTest, ChangedInPlaceSaveAsKeepsTheEditedRowsThenShowsTheFile) {
    ed.Key(VK_UP);
    ed.Key(VK_UP);
    ed.Key(VK_HOME);
    ed.Key(VK_RETURN); // a blank row before the first
    ed.Key(VK_DOWN);
    WriteInPlace("N10 CHANGED BY ANOTHER PROGRAM\n");
    std::string rescue = ed.home + "/rescue.nc";
    ed.ui.ExpectMessageBox(IDNO, "save the rows you edited under another name?");
    ed.ui.ExpectFileDialog(rescue);
    Focus();
    EXPECT_EQ(ed.ReadFile(rescue), "\nTYPED N20 G01 X1\n");
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"N10 CHANGED BY ANOTHER PROGRAM", ""}));
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(ChangedFileTest, ChangedInPlaceReloadShowsTheFileAsItIsNow) {
    WriteInPlace("N10 CHANGED\nN20 TOO\n");
    ed.ui.ExpectMessageBox(IDYES, "has been changed by another program while it was open");
    Focus();
    EXPECT_EQ(ed.StoreRows(), (std::vector<std::string>{"N10 CHANGED", "N20 TOO", ""}));
    EXPECT_EQ(Store.Modified, 0);
}

TEST_F(ChangedFileTest, DeletedFileIsSaidOnceAndTheNextSaveWritesItAgain) {
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ed.ui.ExpectMessageBox(IDOK, "has been deleted or moved by another program");
    Focus();
    Focus();
    EXPECT_EQ(ed.StoreRow(3), "N40 G01 X3");
    ed.Command(IDM_SAVE);
    EXPECT_EQ(ed.ReadFile(path), edited);
}

TEST_F(ChangedFileTest, AnUnchangedFileAsksNothing) {
    Focus();
    ed.Command(IDM_SAVE);
    EXPECT_EQ(ed.ReadFile(path), edited);
    Focus();
}

} // namespace
} // namespace vantor

// Faults injected through the I/O seam into the editor's own write paths: whatever step fails,
// the file that was there stays as it was and no temporary file is left behind.
#include "tests/store/store_fixture.h"
#include "tests/support/editor_fixture.h"

#include "app/app.h"
#include "colors/color_table.h"
#include "colors/colors_internal.h"
#include "store/journal.h"

#include <filesystem>

namespace vantor {
namespace {

namespace fs = std::filesystem;

struct WriteFault {
    const char *name;
    std::function<void(FaultyIo &)> arm;
};

void PrintTo(const WriteFault &f, std::ostream *os) { *os << f.name; }

const WriteFault kFaults[] = {
    {"FirstWrite", [](FaultyIo &f) { f.failWriteNumber = 1; }},
    {"SecondWrite", [](FaultyIo &f) { f.failWriteNumber = 2; }},
    {"DiskFullAfter1000Bytes", [](FaultyIo &f) { f.byteBudget = 1000; }},
    {"DiskFull", [](FaultyIo &f) { f.byteBudget = 0; }},
    {"NoPermission", [](FaultyIo &f) { f.failWriteNumber = 1, f.error = EACCES; }},
    {"FsyncFails", [](FaultyIo &f) { f.failFsync = true; }},
    {"ChmodFails", [](FaultyIo &f) { f.failChmod = true; }},
    {"RenameFails", [](FaultyIo &f) { f.failRename = true; }},
    {"NoTemporaryFile", [](FaultyIo &f) { f.failTemp = true; }},
};

class SettingsFault : public EditorTest, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(SettingsFault, KeepsTheSettingsFileAsItWas) {
    ed.Open("N10\n");
    std::string path = ed.home + "/VTED.INI";
    // A file of a later version: the image and 10 more bytes that must survive a save.
    std::string old(2224, '\0');
    old[0] = '\x11';
    old += "LATER PART";
    ed.WriteFile("VTED.INI", old);
    MutableColorTable[0].Color = 0x00123456;
    std::vector<std::string> before = FileNames(ed.home);

    FaultyIo faulty;
    GetParam().arm(faulty);
    SetFileIo(&faulty);
    EXPECT_EQ(SaveSettings(), -1);
    SetFileIo(nullptr);
    EXPECT_TRUE(ed.ReadFile(path) == old) << "the settings file was touched";
    EXPECT_EQ(FileNames(ed.home), before) << "a temporary file was left behind";

    ASSERT_EQ(SaveSettings(), 0);
    std::string saved = ed.ReadFile(path);
    ASSERT_EQ(saved.size(), old.size());
    EXPECT_EQ(saved.substr(0, 3), "\x56\x34\x12");
    EXPECT_EQ(saved.substr(2224), "LATER PART");
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsFault, ::testing::ValuesIn(kFaults),
                         [](const auto &info) { return std::string(info.param.name); });

// The work directory full when Save writes out what the store still holds: the box names the
// work directory as what failed, not the file being saved; the file stays as it was.
TEST_F(EditorTest, ASaveWithTheWorkDirectoryFullNamesTheWorkDirectory) {
    std::string path = ed.Open("N10 G01 X1\nN20 G01 X2\n");
    ed.Type("N5 ");
    ed.Key(VK_DOWN);
    FaultyIo faulty;
    const std::string work = Store.WorkDir;
    faulty.failWritesTo = [work](const std::string &file) { return file.rfind(work, 0) == 0; };
    SetFileIo(&faulty);
    // The journal says so too, before the save; both are about the work directory.
    ed.ui.ExpectMessageBox(IDOK, "The journal " + work + "/");
    ed.ui.ExpectMessageBox(IDOK, path +
                                     " was not saved: the edited rows could not be written "
                                     "to the work directory " +
                                     work + " first: No space left on device");
    ed.Key('S', false, true);
    SetFileIo(nullptr);
    EXPECT_EQ(ed.ReadFile(path), "N10 G01 X1\nN20 G01 X2\n");
    EXPECT_EQ(Store.Modified, 1);
}

// The journal: a write that fails leaves the journal before it whole (a crash then gives
// back the state it tells), says so once, and the next idle moment tries again.
const WriteFault kJournalFaults[] = {
    {"FirstWrite", [](FaultyIo &f) { f.failWriteNumber = 1; }},
    {"DiskFullAfter10Bytes", [](FaultyIo &f) { f.byteBudget = 10; }},
    {"DiskFull", [](FaultyIo &f) { f.byteBudget = 0; }},
    {"NoPermission", [](FaultyIo &f) { f.failWriteNumber = 1, f.error = EACCES; }},
    {"FsyncFails", [](FaultyIo &f) { f.failFsync = true; }},
    {"RenameFails", [](FaultyIo &f) { f.failRename = true; }},
    {"NoTemporaryFile", [](FaultyIo &f) { f.failTemp = true; }},
};

class JournalFault : public EditorTest, public ::testing::WithParamInterface<WriteFault> {};

TEST_P(JournalFault, KeepsTheJournalBeforeAndTriesAgain) {
    ed.Open("N10 X1\nN20 Y2\n");
    ed.Type("A");
    ASSERT_TRUE(WriteJournalNow(true));
    std::string before = ed.ReadFile(Journal.Path);
    std::vector<std::string> files = FileNames(Store.WorkDir);
    ed.Type("B");

    FaultyIo faulty;
    GetParam().arm(faulty);
    SetFileIo(&faulty);
    ed.ui.ExpectMessageBox(IDOK, "The journal " + Journal.Path + " could not be written");
    EXPECT_FALSE(WriteJournalNow(true));
    SetFileIo(nullptr);
    EXPECT_TRUE(ed.ReadFile(Journal.Path) == before) << "the journal before was touched";
    EXPECT_EQ(FileNames(Store.WorkDir), files) << "a new journal was left behind";

    ASSERT_TRUE(WriteJournalNow(true));
    JournalRecord r;
    ASSERT_TRUE(ReadJournalFile(Journal.Path, &r));
    EXPECT_EQ(r.PendingText, "ABN10 X1");
}

INSTANTIATE_TEST_SUITE_P(Faults, JournalFault, ::testing::ValuesIn(kJournalFaults),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace vantor

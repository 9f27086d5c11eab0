// Faults injected through the I/O seam into End Record's write of a macro file: whatever step
// fails, the macro file that was there stays byte for byte (a new macro leaves no file), no
// temporary file is left, the user is told which file and why, and recording goes on so that
// End Record can write the macro once the disk is back.
#include "tests/macros/macro_test_support.h"
#include "tests/store/store_fixture.h"

#include <cstring>
#include <filesystem>

namespace vantor {
namespace {

namespace fs = std::filesystem;

// The seam's open and close of the new file can fail as well.
class MacroWriteIo : public FaultyIo {
  public:
    bool failOpen = false, failClose = false;
    int Open(const std::string &path, int flags, mode_t mode = 0666) override {
        if (failOpen)
            return errno = EACCES, -1;
        return FaultyIo::Open(path, flags, mode);
    }
    int Close(int fd) override {
        int result = FaultyIo::Close(fd);
        if (failClose && result == 0)
            return errno = EIO, -1;
        return result;
    }
};

struct MacroFault {
    const char *name;
    std::function<void(MacroWriteIo &)> arm;
    int error; // what the message says, as strerror tells it
};

void PrintTo(const MacroFault &f, std::ostream *os) { *os << f.name; }

const MacroFault kMacroFaults[] = {
    {"NoTemporaryFile", [](MacroWriteIo &f) { f.failTemp = true; }, EACCES},
    {"OpenFails", [](MacroWriteIo &f) { f.failOpen = true; }, EACCES},
    {"FirstWrite", [](MacroWriteIo &f) { f.failWriteNumber = 1; }, ENOSPC},
    {"DiskFullAfter5000Bytes", [](MacroWriteIo &f) { f.byteBudget = 5000; }, ENOSPC},
    {"DiskFull", [](MacroWriteIo &f) { f.byteBudget = 0; }, ENOSPC},
    {"NoPermission", [](MacroWriteIo &f) { f.failWriteNumber = 1, f.error = EACCES; }, EACCES},
    {"FsyncFails", [](MacroWriteIo &f) { f.failFsync = true; }, EIO},
    {"ChmodFails", [](MacroWriteIo &f) { f.failChmod = true; }, EPERM},
    {"CloseFails", [](MacroWriteIo &f) { f.failClose = true; }, EIO},
    {"RenameFails", [](MacroWriteIo &f) { f.failRename = true; }, EXDEV},
};

class MacroWriteFault : public EditorTest, public ::testing::WithParamInterface<MacroFault> {
  protected:
    // Ends the recording with the fault armed; the message must name the file and the reason.
    void EndRecordFailing(const std::string &fileName) {
        MacroWriteIo faulty;
        GetParam().arm(faulty);
        SetFileIo(&faulty);
        ed.ui.ExpectMessageBox(IDOK, "Unable to write the macro file " + MacroPath(ed, fileName) +
                                         ": " + std::strerror(GetParam().error) +
                                         ". The macro was not saved.");
        ed.Command(IDM_END_RECORD);
        SetFileIo(nullptr);
        EXPECT_EQ(ed.ui.MessageBoxes().back().caption, "Record Macro");
        EXPECT_EQ(Macros.MacroRecording, 1) << "recording goes on";
    }

    // With the disk back, End Record writes what was recorded all along.
    void EndRecordWrites(const std::string &fileName, const std::string &name, size_t events) {
        ed.Command(IDM_END_RECORD);
        EXPECT_EQ(Macros.MacroRecording, 0);
        std::string bytes = EditorSession::ReadFile(MacroPath(ed, fileName));
        ASSERT_EQ(bytes.size(), 12036u);
        EXPECT_EQ(std::string(bytes.c_str()), name);
        EXPECT_EQ(FileEvents(bytes).size(), events);
    }
};

TEST_P(MacroWriteFault, KeepsTheMacroFileThatWasThere) {
    ed.Open("N10\n");
    StartRecording(ed, "keep");
    ed.Type("a");
    ed.Command(IDM_END_RECORD);
    const std::string old = EditorSession::ReadFile(MacroPath(ed, "MACRO.001"));
    ASSERT_EQ(old.size(), 12036u);

    ed.ui.ExpectMessageBox(IDYES, "Overwrite keep with new macro?");
    StartRecording(ed, "keep");
    ed.Type("bc");
    EndRecordFailing("MACRO.001");
    EXPECT_TRUE(EditorSession::ReadFile(MacroPath(ed, "MACRO.001")) == old)
        << "the macro file was touched";
    EXPECT_EQ(FileNames(ed.home + "/MACROS"), std::vector<std::string>{"MACRO.001"})
        << "a temporary file was left behind";

    EndRecordWrites("MACRO.001", "keep", 6);
}

TEST_P(MacroWriteFault, ANewMacroLeavesNoFile) {
    ed.Open("N10\n");
    StartRecording(ed, "first");
    ed.Type("a");
    ed.Command(IDM_END_RECORD);
    const std::string first = EditorSession::ReadFile(MacroPath(ed, "MACRO.001"));

    StartRecording(ed, "second");
    ed.Type("xy");
    EndRecordFailing("MACRO.002");
    EXPECT_EQ(FileNames(ed.home + "/MACROS"), std::vector<std::string>{"MACRO.001"})
        << "a new or temporary file was left behind";
    EXPECT_TRUE(EditorSession::ReadFile(MacroPath(ed, "MACRO.001")) == first);

    EndRecordWrites("MACRO.002", "second", 6);
}

INSTANTIATE_TEST_SUITE_P(Faults, MacroWriteFault, ::testing::ValuesIn(kMacroFaults),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace vantor

// A save that fails part-way never loses the file: the original stays byte for byte, no
// temporary file is left, the user is told, and the changes stay in the editor.
#include "store/store_internal.h"
#include "tests/store/store_fixture.h"

#include <filesystem>

namespace vantor {
namespace {

std::string BigProgram() {
    std::string text;
    for (int i = 0; i < 30000; ++i)
        text += "N" + std::to_string(i * 10) + " G01 X" + std::to_string(i % 97) + ".5 Y-3.25\n";
    return text;
}

struct Fault {
    const char *name;
    std::function<void(FaultyIo &)> arm;
};

enum class Writer { Save, SaveAs, Merge };

std::string FaultName(const std::tuple<Fault, Writer> &param) {
    const char *const writers[] = {"Save", "SaveAs", "Merge"};
    return std::string(std::get<0>(param).name) + writers[static_cast<int>(std::get<1>(param))];
}

class SaveFailure : public StoreTest,
                    public ::testing::WithParamInterface<std::tuple<Fault, Writer>> {};

TEST_P(SaveFailure, OriginalStaysAndChangesStay) {
    const auto &[fault, writer] = GetParam();
    std::string original = BigProgram();
    std::string path = LoadText(original);
    std::string saveAsTarget = Write("other.nc", "other file\n");
    std::string mergeSource = Write("merge.nc", "G90\nG00 X0\n");
    for (RowIndex row : {5, 15000, 29999})
        SetRow(row, "N" + std::to_string(row) + " CHANGED");
    std::vector<std::string> before = DirectoryNames();

    fault.arm(faulty);
    SetFileIo(&faulty);
    const char *caption = writer == Writer::Merge ? "Merge Error" : "Save Error";
    Status result;
    if (writer == Writer::Save) {
        result = SaveFile();
    } else if (writer == Writer::SaveAs) {
        result = SaveFileAs(saveAsTarget);
    } else {
        MutableStore.MergeSourcePath = mergeSource;
        result = MergeFile(100);
    }
    SetFileIo(nullptr);

    StoreMessage told =
        writer == Writer::Merge ? NotMergedMessage(result) : NotSavedMessage(result);
    EXPECT_FALSE(result.ok());
    EXPECT_NE(told.Text.find(writer == Writer::Merge ? "was not merged" : "was not saved"),
              std::string::npos)
        << told.Text;
    EXPECT_EQ(told.Caption, caption);
    EXPECT_TRUE(ReadFile(path) == original) << "the original was touched";
    EXPECT_EQ(ReadFile(saveAsTarget), "other file\n");
    EXPECT_EQ(DirectoryNames(), before) << "a temporary file was left behind";
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_FALSE(Store.MergeBackup.Set);

    // The changes are all still there, and the next save, with room on the disk, keeps them.
    ASSERT_EQ(Row(15000), "N15000 CHANGED");
    ASSERT_EQ(SaveFile(), Status::Ok());
    std::string saved = ReadFile(path);
    EXPECT_NE(saved.find("\nN5 CHANGED\n"), std::string::npos);
    EXPECT_NE(saved.find("\nN29999 CHANGED\n"), std::string::npos);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 30000);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFailure,
    ::testing::Combine(
        ::testing::Values(Fault{"FirstWrite", [](FaultyIo &f) { f.failWriteNumber = 1; }},
                          Fault{"SecondWrite", [](FaultyIo &f) { f.failWriteNumber = 2; }},
                          Fault{"ThirdWrite", [](FaultyIo &f) { f.failWriteNumber = 3; }},
                          Fault{"NoPermission",
                                [](FaultyIo &f) { f.failWriteNumber = 2, f.error = EACCES; }},
                          Fault{"DiskFullAfter100KB", [](FaultyIo &f) { f.byteBudget = 100000; }},
                          Fault{"DiskFullAtOnce", [](FaultyIo &f) { f.byteBudget = 0; }},
                          Fault{"FsyncFails", [](FaultyIo &f) { f.failFsync = true; }},
                          Fault{"ChmodFails", [](FaultyIo &f) { f.failChmod = true; }},
                          Fault{"RenameFails", [](FaultyIo &f) { f.failRename = true; }},
                          Fault{"NoTemporaryFile", [](FaultyIo &f) { f.failTemp = true; }}),
        ::testing::Values(Writer::Save, Writer::SaveAs, Writer::Merge)),
    [](const auto &info) { return FaultName(info.param); });

TEST_F(StoreTest, SaveIntoReadOnlyFileIsRefused) {
    std::string path = LoadText("A\nB\n");
    SetRow(0, "Z");
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    if (::access(path.c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore file permissions";
    EXPECT_TRUE(FailedSaying(SaveFile(), NotSavedMessage, "was not saved: Permission denied"));
    EXPECT_EQ(ReadFile(path), "A\nB\n");
    EXPECT_EQ(Store.Modified, 1);
}

TEST_F(StoreTest, SaveWhenDirectoryIsGone) {
    std::string sub = Path("sub");
    std::filesystem::create_directory(sub);
    std::string path = JoinPath(sub, "p.nc");
    Write(path, "A\n");
    LoadPath(path);
    SetRow(0, "Z");
    std::filesystem::remove_all(sub);
    EXPECT_TRUE(FailedSaying(SaveFile(), NotSavedMessage, "was not saved"));
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_EQ(Row(0), "Z");
}

TEST_F(StoreTest, WorkingCopyFailureIsReportedAndLeavesNothing) {
    LoadText(BigProgram());
    SetRow(1, "X");
    faulty.failWriteNumber = 2;
    SetFileIo(&faulty);
    size_t workFiles = std::distance(std::filesystem::directory_iterator(Store.WorkDir), {});
    std::string copy;
    EXPECT_TRUE(FailedSaying(SaveWorkingCopy(&copy), WorkingCopyMessage, "was not written"));
    EXPECT_EQ(copy, "");
    SetFileIo(nullptr);
    EXPECT_EQ(
        static_cast<size_t>(std::distance(std::filesystem::directory_iterator(Store.WorkDir), {})),
        workFiles);
    EXPECT_EQ(Store.WorkingCopyPath, "");
}

} // namespace
} // namespace vantor

// Merging another file into the loaded one, on disk, with its DX backup.
#include "store/store_internal.h"
#include "tests/store/store_fixture.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {
namespace {

struct MergeCase {
    const char *name;
    std::string content, merged;
    RowIndex row; // -1: the final row
    std::string result;
};

class Merge : public StoreTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(Merge, InsertsBeforeCurrentRowAndBackupRestores) {
    const MergeCase &c = GetParam();
    std::string path = LoadText(c.content);
    MutableStore.MergeSourcePath = Write("sub.nc", c.merged);
    ASSERT_EQ(MergeFile(c.row < 0 ? Store.LastRow : c.row), Status::Ok());
    EXPECT_EQ(Store.FileOpen, 0);
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_EQ(ReadFile(path), c.result);
    ASSERT_TRUE(Store.MergeBackup.Set);
    EXPECT_EQ(Store.MergeBackup.BackupPath, Path("DX1"));
    EXPECT_EQ(ReadFile(Path("DX1")), c.content);

    LoadPath(path);
    MutableStore.Modified = 1;
    RestoreMergeBackup();
    EXPECT_EQ(ReadFile(path), c.content);
    EXPECT_FALSE(FileExists(Path("DX1")));
    EXPECT_FALSE(Store.MergeBackup.Set);
}

INSTANTIATE_TEST_SUITE_P(
    Places, Merge,
    ::testing::Values(MergeCase{"AtRowZero", "A\nB\n", "X\nY\n", 0, "X\nY\nA\nB\n"},
                      MergeCase{"InTheMiddle", "A\nB\n", "X\n", 1, "A\nX\nB\n"},
                      MergeCase{"AtTheEnd", "A\nB\n", "X\nY\n", -1, "A\nB\nX\nY\n"},
                      MergeCase{"MergedFileWithoutLineEnd", "A\nB\n", "X", 1, "A\nX\nB\n"},
                      MergeCase{"AtEndOfFileWithoutLineEnd", "A\nB", "X\n", -1, "A\nB\nX\n"},
                      MergeCase{"CrLf", "A\r\nB\r\n", "X", 1, "A\r\nX\r\nB\r\n"},
                      // Merged rows take the program's own line end.
                      MergeCase{"LfIntoCrLf", "A\r\nB\r\n", "X\nY\n", 1, "A\r\nX\r\nY\r\nB\r\n"},
                      MergeCase{"CrLfIntoLf", "A\nB\n", "X\r\nY\r\n", 1, "A\nX\nY\nB\n"},
                      MergeCase{"MixedIntoCrLfAtTheEnd", "A\r\n", "X\nY\r\nZ\rW", -1,
                                "A\r\nX\r\nY\r\nZ\rW"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(StoreTest, SecondMergeKeepsFirstBackupAndSaveDropsIt) {
    std::string path = LoadText("A\n");
    MutableStore.MergeSourcePath = Write("sub.nc", "X\n");
    ASSERT_EQ(MergeFile(0), Status::Ok());
    LoadPath(path);
    ASSERT_EQ(MergeFile(0), Status::Ok());
    LoadPath(path);
    EXPECT_EQ(ReadFile(path), "X\nX\nA\n");
    EXPECT_EQ(ReadFile(Path("DX1")), "A\n");
    EXPECT_FALSE(FileExists(Path("DX2")));
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_FALSE(FileExists(Path("DX1")));
    EXPECT_FALSE(Store.MergeBackup.Set);
}

TEST_F(StoreTest, BackupNameSkipsExistingDxFiles) {
    Write("DX1", "someone's\n");
    std::string path = LoadText("A\n");
    MutableStore.MergeSourcePath = Write("sub.nc", "X\n");
    ASSERT_EQ(MergeFile(0), Status::Ok());
    EXPECT_EQ(Store.MergeBackup.BackupPath, Path("DX2"));
    EXPECT_EQ(ReadFile(Path("DX1")), "someone's\n");
}

TEST_F(StoreTest, MergeOfMissingFileIsRefused) {
    std::string path = LoadText("A\n");
    MutableStore.MergeSourcePath = Path("missing.nc");
    EXPECT_TRUE(FailedSaying(MergeFile(0), NotMergedMessage, "not opened"));
    EXPECT_EQ(ReadFile(path), "A\n");
    EXPECT_EQ(Store.FileOpen, 1);
    EXPECT_FALSE(Store.MergeBackup.Set);
}

// A FIFO as the merge source is refused as what is not a regular file: nothing waits on it.
TEST_F(StoreTest, MergeOfAFifoIsRefusedAndNotWaitedOn) {
    std::string path = LoadText("A\n");
    std::string fifo = Path("fifo.nc");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    MutableStore.MergeSourcePath = fifo;
    ::alarm(30); // fails instead of hanging
    EXPECT_TRUE(FailedSaying(MergeFile(0), NotMergedMessage,
                             fifo + " not opened: it is not a regular file"));
    ::alarm(0);
    EXPECT_EQ(ReadFile(path), "A\n");
    EXPECT_EQ(Store.FileOpen, 1);
    EXPECT_FALSE(Store.MergeBackup.Set);
}

} // namespace
} // namespace vantor

// What the store sees of the loaded file on disk, and that no writer mixes two versions of it.
#include "store/store_internal.h"
#include "tests/store/store_fixture.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {
namespace {

struct DiskCase {
    const char *name;
    std::function<void(const std::string &path, StoreTest &)> change;
    DiskChange seen;
};

void PrintTo(const DiskCase &c, std::ostream *os) { *os << c.name; }

void Overwrite(const std::string &path, const std::string &text) {
    int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
}

void RenameOver(const std::string &path, const std::string &text) {
    std::string temp = path + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    (void)!::write(fd, text.data(), text.size());
    ::close(fd);
    std::rename(temp.c_str(), path.c_str());
}

class DiskChanges : public StoreTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(DiskChanges, AreToldApart) {
    std::string path = LoadText("A\nB\nC\n");
    EXPECT_EQ(CheckLoadedFile(), DiskChange::None);
    GetParam().change(path, *this);
    EXPECT_EQ(CheckLoadedFile(), GetParam().seen);
    if (GetParam().seen == DiskChange::Replaced || GetParam().seen == DiskChange::Removed) {
        AcceptFileOnDisk();
        EXPECT_EQ(CheckLoadedFile(), DiskChange::None) << "kept: not seen again";
        EXPECT_EQ(Row(1), "B") << "the loaded file stays open";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DiskChanges,
    ::testing::Values(
        DiskCase{"Nothing", [](const std::string &, StoreTest &) {}, DiskChange::None},
        DiskCase{"RenamedOver", [](const std::string &p, StoreTest &) { RenameOver(p, "X\nY\n"); },
                 DiskChange::Replaced},
        DiskCase{"RenamedOverWithTheSameBytes",
                 [](const std::string &p, StoreTest &) { RenameOver(p, "A\nB\nC\n"); },
                 DiskChange::Replaced},
        DiskCase{"Deleted", [](const std::string &p, StoreTest &) { ::unlink(p.c_str()); },
                 DiskChange::Removed},
        DiskCase{"WrittenInPlace", [](const std::string &p, StoreTest &) { Overwrite(p, "Q\n"); },
                 DiskChange::ChangedInPlace},
        DiskCase{"SameSizeNewTime",
                 [](const std::string &p, StoreTest &) {
                     struct timespec times[2] = {{0, UTIME_NOW}, {12345, 0}};
                     ::utimensat(AT_FDCWD, p.c_str(), times, 0);
                 },
                 DiskChange::ChangedInPlace},
        DiskCase{"WrittenInPlaceThenRenamedOver",
                 [](const std::string &p, StoreTest &) {
                     Overwrite(p, "Q\n");
                     RenameOver(p, "X\n");
                 },
                 DiskChange::ChangedInPlace}),
    [](const auto &info) { return std::string(info.param.name); });

// Once the loaded file was written in place, every writer that reads the unedited rows from
// it refuses, with the reason; the file stays as the other program left it.
TEST_F(StoreTest, NoWriterMixesAFileWrittenInPlaceWithTheEdits) {
    std::string path = LoadText("A\nB\nC\n");
    SetRow(1, "TYPED");
    Overwrite(path, "OTHER\n");
    std::string reason = "changed on disk by another program after it was opened";
    EXPECT_TRUE(FailedSaying(SaveFile(), NotSavedMessage, reason));
    EXPECT_TRUE(FailedSaying(SaveFileAs(Path("other.nc")), NotSavedMessage, reason));
    std::string copy;
    EXPECT_TRUE(FailedSaying(SaveWorkingCopy(&copy), WorkingCopyMessage, reason));
    EXPECT_EQ(copy, "");
    MutableStore.MergeSourcePath = Write("merge.nc", "M\n");
    EXPECT_TRUE(FailedSaying(MergeFile(1), NotMergedMessage, reason));
    EXPECT_EQ(ReadFile(path), "OTHER\n");
    EXPECT_FALSE(FileExists(Path("other.nc")));
    EXPECT_EQ(Store.Modified, 1);
}

TEST_F(StoreTest, TheEditedRowsAloneAreSavedWithTheirLineEnds) {
    std::string path = LoadText("A\r\nB\nC\r\nD\r\nE\r\n");
    SetRow(0, "TYPED");
    DeleteRows(2, 1);      // B keeps its LF
    InsertBlankRows(3, 1); // a blank row before E
    Overwrite(path, "OTHER\n");
    std::string rescue = Path("rescue.nc");
    ASSERT_EQ(SaveEditedRowsAs(rescue), Status::Ok());
    EXPECT_EQ(ReadFile(rescue), "TYPED\r\nB\n\r\n");
    EXPECT_EQ(ReadFile(path), "OTHER\n");
}

} // namespace
} // namespace vantor

// A work file that cannot be written (a full disk under TMPDIR) never changes a row the user
// did not touch: the edit is refused with a message and the store stays exactly as it was;
// a store that can no longer be trusted is not saved over the original.
#include "tests/store/store_fixture.h"
#include "tests/support/editor_fixture.h"

#include "app/main_window.h"
#include "store/store_internal.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/mount.h>
#include <unistd.h>

namespace vantor {
namespace {

const char *const kEightRows = "N10 G01 X1.0\nN20 G01 X2.0\nN30 G01 X3.0\nN40 G01 X4.0\n"
                               "N50 G01 X5.0\nN60 G01 X6.0\nN70 G01 X7.0\nN80 G01 X8.0\n";

std::string Program(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += "N" + std::to_string(i * 10) + " X" + std::to_string(i) + "\n";
    return text;
}

TEST(WorkFileFailure, EnterOnAFullWorkDiskChangesNoRowAndTheNextSaveKeepsTheFile) {
    EditorSession ed;
    std::string path = ed.Open(kEightRows);
    std::vector<std::string> before = ed.StoreRows();
    for (int i = 0; i < 3; ++i)
        ed.Key(VK_DOWN);
    for (int i = 0; i < 4; ++i)
        ed.Key(VK_RIGHT);
    FaultyIo full;
    full.byteBudget = 0;
    SetFileIo(&full);
    ed.ui.ExpectMessageBox(IDOK, "could not be written: No space left on device. Changes made "
                                 "now may not be kept.");
    ed.Type("\n");
    SetFileIo(nullptr); // the space is freed
    EXPECT_EQ(ed.StoreRows(), before);
    EXPECT_EQ(ed.StoreRow(4), "N50 G01 X5.0");
    EXPECT_EQ(View.CurrentRow, 3) << "the caret moved on although the row was not split";
    ed.Command(IDM_SAVE);
    EXPECT_EQ(ed.ReadFile(path), kEightRows);
    ed.ExpectNoSurprises();
}

// Each row operation, refused at its first work-file write, leaves every row, every type and
// LastRow as they were, and the file saves as it was.
struct RefusedCase {
    const char *name;
    int lines;
    std::function<bool()> edit;
    bool severalSegments; // the change writes more than one new segment file
};

void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

enum class WorkFault { DiskFull, NewSegmentFile, LaterSegmentFile };

std::string RefusedName(const std::tuple<RefusedCase, WorkFault> &param) {
    const char *const faults[] = {"DiskFull", "NewSegmentFile", "LaterSegmentFile"};
    return std::string(std::get<0>(param).name) + faults[static_cast<int>(std::get<1>(param))];
}

class RefusedEdit : public StoreTest,
                    public ::testing::WithParamInterface<std::tuple<RefusedCase, WorkFault>> {};

TEST_P(RefusedEdit, LeavesTheStoreAsItWas) {
    const auto &[edit, fault] = GetParam();
    std::string original = Program(edit.lines);
    std::string path = LoadText(original);
    SetRow(3, "N30 TYPED");
    ReadRowText(Store.LastRow);
    std::vector<std::string> rows = Rows();
    std::string types = Types();
    RowIndex lastRow = Store.LastRow;
    std::vector<std::string> filesBefore = WorkFileNames();

    if (fault == WorkFault::DiskFull)
        faulty.byteBudget = 0; // the first write is that of the buffered row
    else
        faulty.failNewFileNumber = fault == WorkFault::NewSegmentFile ? 1 : 2;
    SetFileIo(&faulty);
    EXPECT_FALSE(edit.edit());
    ExpectNotices({"could not be written"});
    SetFileIo(nullptr);

    EXPECT_EQ(WorkFileNames(), filesBefore) << "a new work file was left behind";
    EXPECT_EQ(Store.LastRow, lastRow);
    EXPECT_TRUE(Types() == types) << "a row's type changed";
    EXPECT_TRUE(Rows() == rows) << "a row changed";
    EXPECT_FALSE(Store.IndexDamaged);
    ASSERT_EQ(SaveFile(), Status::Ok());
    std::string expected = original;
    expected.replace(expected.find("N30 X3\n"), 7, "N30 TYPED\n");
    EXPECT_TRUE(ReadFile(path) == expected);
}

std::vector<std::tuple<RefusedCase, WorkFault>> RefusedCases() {
    std::vector<RefusedCase> edits = {
        {"InsertBlankRows", 8, [] { return InsertBlankRows(2, 3); }, false},
        {"InsertSplittingASegment", 12000, [] { return InsertBlankRows(7000, 6000); }, true},
        {"DeleteRows", 8, [] { return DeleteRows(4, 2); }, false},
        {"DeleteAcrossSegments", 17000, [] { return DeleteRows(4000, 8000); }, false},
        {"DeleteEveryRow", 8, [] { return DeleteRows(0, 100); }, false},
        {"SplitRow", 8, [] { return SplitRow(3, 4); }, false},
        {"SplitAtSegmentEnd", 12000, [] { return SplitRow(4999, 2); }, false},
        {"JoinRows", 8, [] { return JoinRows(5); }, false},
        {"JoinAcrossSegments", 12000, [] { return JoinRows(4999); }, false},
        {"AppendPastTheEnd", 8, [] { return InsertBlankRows(100, 12000); }, true},
    };
    std::vector<std::tuple<RefusedCase, WorkFault>> cases;
    for (const RefusedCase &edit : edits) {
        cases.emplace_back(edit, WorkFault::DiskFull);
        cases.emplace_back(edit, WorkFault::NewSegmentFile);
        if (edit.severalSegments)
            cases.emplace_back(edit, WorkFault::LaterSegmentFile);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Operations, RefusedEdit, ::testing::ValuesIn(RefusedCases()),
                         [](const auto &info) { return RefusedName(info.param); });

// Rows written while the disk is full stay in memory and are kept; the first that needs the
// disk is refused, and the rows before it are still there. (The rows of a segment unchanged
// since loading are all in memory at once: the disk is needed when the rows of the next
// segment are, so the rows are written a few in each segment.)
TEST_F(StoreTest, RowsKeptInMemoryWhileTheDiskIsFullAreSavedLater) {
    std::string path = LoadText(Program(12000));
    faulty.byteBudget = 0;
    SetFileIo(&faulty);
    RowIndex refused = -1;
    std::vector<RowIndex> written;
    for (RowIndex row = 0; row < 11000 && refused < 0; row += 2500) {
        ReadRowText(row);
        if (!WriteRowText(row, "ROW " + std::to_string(row)))
            refused = row;
        else
            written.push_back(row);
    }
    ExpectNotices({"could not be written: No space left on device"});
    ASSERT_GT(refused, 0);
    EXPECT_EQ(Row(refused), "N" + std::to_string(refused * 10) + " X" + std::to_string(refused));
    EXPECT_EQ(Row(11000), "N110000 X11000"); // another segment: its rows are read all the same
    ASSERT_FALSE(written.empty());
    for (RowIndex row : written)
        EXPECT_EQ(Row(row), "ROW " + std::to_string(row));
    SetFileIo(nullptr);
    MutableStore.Modified = 1;
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(ReadFile(path).substr(0, 6), "ROW 0\n");
}

// An entry written in place failed, and so did putting the old one back: the rows are no
// longer sure to be what the user saw. Save refuses and says to use Save As; Save As still
// writes, and the original stays as it was.
TEST_F(StoreTest, AStoreThatCanNoLongerBeTrustedIsNotSavedOverTheOriginal) {
    std::string original = Program(12000);
    SetFileIo(&faulty);
    std::string path = LoadText(original);
    SetRow(11000, "N110000 TYPED");
    // The disk fails under the segment files: the entry and its repair are not written.
    faulty.failWritesTo = [](const std::string &p) {
        std::string name = TitleOf(p);
        return name.size() == 10 && name.rfind("Tst1", 0) == 0;
    };
    EXPECT_FALSE(WriteRowText(10, "N100 TYPED"));
    ExpectNotices({"could not be written: No space left on device"});
    SetFileIo(nullptr);
    EXPECT_TRUE(Store.IndexDamaged);

    EXPECT_TRUE(FailedSaying(SaveFile(), NotSavedMessage, "use Save As"));
    EXPECT_TRUE(ReadFile(path) == original);
    EXPECT_EQ(Store.Modified, 1);
    MutableStore.MergeSourcePath = Write("merge.nc", "G90\n");
    EXPECT_TRUE(FailedSaying(MergeFile(5), NotMergedMessage, "was not merged"));
    EXPECT_TRUE(ReadFile(path) == original);
    std::string other = Path("rescued.nc");
    EXPECT_EQ(SaveFileAs(other), Status::Ok());
    std::string rescued = ReadFile(other);
    EXPECT_EQ(std::count(rescued.begin(), rescued.end(), '\n'), 12000);
    EXPECT_NE(rescued.find("N110000 TYPED\n"), std::string::npos);
}

// The real thing: the work directory on a 1 MB file system that is then filled up.
class FullTmpfs : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        mounted = ::mount("tmpfs", Store.WorkDir.c_str(), "tmpfs", 0, "size=1m") == 0;
        if (!mounted)
            GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    }
    void TearDown() override {
        CloseStore();
        if (mounted)
            ::umount2(Store.WorkDir.c_str(), MNT_DETACH);
        StoreTest::TearDown();
    }
    // Fills the file system; returns the filler's path.
    std::string Fill() {
        std::string filler = JoinPath(Store.WorkDir, "filler");
        int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
        return filler;
    }
    bool mounted = false;
};

TEST_F(FullTmpfs, EnterAfterN40RefusedAndTheSaveAfterSpaceIsFreedWritesTheFileAsItWas) {
    std::string path = LoadText(kEightRows);
    std::vector<std::string> rows = Rows();
    std::string filler = Fill();
    EXPECT_FALSE(SplitRow(3, 4));
    ExpectNotices({"No space left on device. Changes made now may not be kept."});
    EXPECT_TRUE(Rows() == rows);
    ::unlink(filler.c_str());
    MutableStore.Modified = 1;
    ASSERT_EQ(SaveFile(), Status::Ok());
    EXPECT_EQ(ReadFile(path), kEightRows);
}

} // namespace
} // namespace vantor

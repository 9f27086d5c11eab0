// A file that may be written in a directory that takes no new file is saved in place, after
// its bytes were copied into the work directory; a failure puts them back.
#include "tests/store/store_fixture.h"

#include "store/store_internal.h"
#include "store/undo.h"

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

std::string Program() {
    std::string text;
    for (int i = 0; i < 30000; ++i)
        text += "N" + std::to_string(i * 10) + " G01 X" + std::to_string(i % 97) + ".5 Y-3.25\n";
    return text;
}

std::string Edited(std::string text) {
    for (int row : {5, 15000, 29999}) {
        std::string line = "N" + std::to_string(row * 10) + " G01";
        size_t at = text.find("\n" + line + " ") + 1;
        text.replace(at, text.find('\n', at) - at, "N" + std::to_string(row) + " CHANGED");
    }
    return text;
}

class InPlaceSave : public StoreTest {
  protected:
    // The program in a directory of its own where the seam refuses new files.
    std::string LoadSealed(const std::string &content = Program()) {
        sealed = Path("sealed");
        fs::create_directory(sealed);
        std::string path = Write(JoinPath(sealed, "part.nc"), content);
        ::chmod(path.c_str(), 0640);
        LoadPath(path);
        for (RowIndex row : {5, 15000, 29999})
            SetRow(row, "N" + std::to_string(row) + " CHANGED");
        faulty.refuseNewFilesIn = sealed;
        SetFileIo(&faulty);
        ::stat(path.c_str(), &before);
        return path;
    }
    std::vector<std::string> Names(const std::string &where) const {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(where))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> BackupsInWorkDir() const {
        std::vector<std::string> found;
        for (const std::string &name : Names(Store.WorkDir))
            if (name.rfind(Store.InstanceTag + "BK", 0) == 0)
                found.push_back(JoinPath(Store.WorkDir, name));
        return found;
    }
    void ExpectSameFile(const std::string &path) {
        struct stat after;
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not written in place";
        EXPECT_EQ(after.st_mode & 07777, 0640u);
    }
    std::string sealed;
    struct stat before {};
};

TEST_F(InPlaceSave, SaveWritesTheFileItselfAndLeavesNoFileBehind) {
    std::string path = LoadSealed();
    ASSERT_EQ(SaveFile(), Status::Ok());
    SetFileIo(nullptr);
    EXPECT_TRUE(ReadFile(path) == Edited(Program()));
    ExpectSameFile(path);
    EXPECT_EQ(Names(sealed), std::vector<std::string>{"part.nc"});
    EXPECT_TRUE(BackupsInWorkDir().empty());
    EXPECT_EQ(Store.Modified, 0);
}

// The rows before the save come back with Ctrl+Z, although the file itself was overwritten.
TEST_F(InPlaceSave, UndoAfterTheSaveGivesTheRowsAsTheyWere) {
    std::string path = LoadSealed();
    ASSERT_EQ(SaveFile(), Status::Ok());
    SetFileIo(nullptr);
    KeepUndoHistoryOverReload();
    CloseStore();
    LoadPath(path);
    EXPECT_EQ(Row(15000), "N15000 CHANGED");
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(CanUndo());
        UndoStep();
    }
    std::vector<std::string> rows = Rows();
    rows.pop_back(); // the empty final row
    std::string text;
    for (const std::string &row : rows)
        text += row + "\n";
    EXPECT_TRUE(text == Program()) << "the rows before the save did not come back";
    MutableStore.Modified = 1;
    ASSERT_EQ(SaveFile(), Status::Ok());
    std::string saved = ReadFile(path);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 30000);
}

TEST_F(InPlaceSave, SaveAsOverAnotherFileOfSuchADirectory) {
    LoadSealed();
    std::string other = Write(JoinPath(sealed, "other.nc"), "OLD\n");
    ::stat(other.c_str(), &before);
    ::chmod(other.c_str(), 0640);
    ASSERT_EQ(SaveFileAs(other), Status::Ok());
    SetFileIo(nullptr);
    EXPECT_TRUE(ReadFile(other) == Edited(Program()));
    ExpectSameFile(other);
}

// A program of many segments, edited in its first half only: the rows of its last segment are
// found by the save after the file was emptied, so they must come from the copy (they were
// read from the emptied file: "No data available").
TEST_F(InPlaceSave, AProgramOfManySegmentsEditedInItsFirstHalf) {
    std::string original;
    const int rows = 120 * kRowsPerLoadSegment + 1234;
    original.reserve(static_cast<size_t>(rows) * 12);
    for (int i = 0; i < rows; ++i)
        original += "N" + std::to_string(i) + " X1\n";
    sealed = Path("sealed");
    fs::create_directory(sealed);
    std::string path = Write(JoinPath(sealed, "many.nc"), original);
    ::chmod(path.c_str(), 0640);
    LoadPath(path);
    std::string expected = original;
    std::vector<int> edited;
    for (int row = 7; row < rows / 2; row += 3 * kRowsPerLoadSegment + 11)
        edited.push_back(row);
    for (auto it = edited.rbegin(); it != edited.rend(); ++it) {
        SetRow(*it, "EDITED " + std::to_string(*it));
        std::string line = "N" + std::to_string(*it) + " X1";
        size_t at = expected.find("\n" + line + "\n") + 1;
        expected.replace(at, line.size(), "EDITED " + std::to_string(*it));
    }
    faulty.refuseNewFilesIn = sealed;
    SetFileIo(&faulty);
    ::stat(path.c_str(), &before);
    ASSERT_EQ(SaveFile(), Status::Ok());
    SetFileIo(nullptr);
    EXPECT_TRUE(ReadFile(path) == expected) << "the saved file differs from the rows";
    ExpectSameFile(path);
    EXPECT_EQ(Store.Modified, 0);
}

// A failure while the file is written in place: the copy goes back, the user is told, the
// changes stay in the editor.
struct BrokenWrite {
    const char *name;
    std::function<void(FaultyIo &)> arm;
    const char *says;
    bool copyKept; // the copy could not be put back and stays in the work directory
};

void PrintTo(const BrokenWrite &c, std::ostream *os) { *os << c.name; }

class InPlaceFailure : public InPlaceSave, public ::testing::WithParamInterface<BrokenWrite> {};

TEST_P(InPlaceFailure, LeavesTheFileAsItWas) {
    std::string original = Program();
    std::string path = LoadSealed(original);
    GetParam().arm(faulty);
    Status saved = SaveFile();
    EXPECT_TRUE(FailedSaying(saved, NotSavedMessage, GetParam().says));
    SetFileIo(nullptr);
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_EQ(Names(sealed), std::vector<std::string>{"part.nc"});
    std::vector<std::string> kept = BackupsInWorkDir();
    if (GetParam().copyKept) {
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(ReadFile(kept[0]) == original);
        EXPECT_NE(NotSavedMessage(saved).Text.find(kept[0]), std::string::npos);
        return;
    }
    EXPECT_TRUE(kept.empty());
    EXPECT_TRUE(ReadFile(path) == original) << "the file was not put back";
    ExpectSameFile(path);
    ASSERT_EQ(SaveFile(), Status::Ok()) << "with the disk working again the save goes through";
    EXPECT_TRUE(ReadFile(path) == Edited(original));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InPlaceFailure,
    ::testing::Values(
        // Write 1 is the copy into the work directory, 2 on the writing of the file.
        BrokenWrite{"CopyFails", [](FaultyIo &f) { f.failWriteNumber = 1; },
                    "could not be copied into", false},
        // Write 3 is the store's own, into the work directory, before the file is written:
        // the message names the work directory, not the file.
        BrokenWrite{"WriteFailsHalfWay", [](FaultyIo &f) { f.failWriteNumber = 3; },
                    "was not saved: the edited rows could not be written to the work directory ",
                    false},
        BrokenWrite{"FsyncFails", [](FaultyIo &f) { f.failFsync = true; },
                    "could not be copied into", false},
        BrokenWrite{"PutBackFailsToo", [](FaultyIo &f) { f.failWritesFrom = 3; },
                    "its earlier text is kept in", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(InPlaceSave, ANewFileInSuchADirectoryIsRefused) {
    LoadSealed();
    std::string fresh = JoinPath(sealed, "new.nc");
    EXPECT_TRUE(
        FailedSaying(SaveFileAs(fresh), NotSavedMessage, "no new file can be made in " + sealed));
    SetFileIo(nullptr);
    EXPECT_FALSE(FileExists(fresh));
}

TEST_F(InPlaceSave, NulBytesAreStrippedInPlace) {
    sealed = Path("sealed");
    fs::create_directory(sealed);
    std::string path = Write(JoinPath(sealed, "nul.nc"), std::string("A\0\0\0B\0\0\0C\n", 11));
    faulty.refuseNewFilesIn = sealed;
    SetFileIo(&faulty);
    MutableStore.CurrentFile = path;
    LoadOptions strip;
    strip.AskAboutNulls = [](const std::string &) { return NulAnswer::Strip; };
    EXPECT_EQ(LoadFile(strip), Status::Ok());
    SetFileIo(nullptr);
    EXPECT_EQ(ReadFile(path), "ABC\n");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ABC", ""}));
}

// The real thing: a user who may write the file but not the directory it is in.
TEST_F(InPlaceSave, AUserWhoMayWriteTheFileButNotItsDirectory) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "becoming another user needs root";
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    ::chmod(dir.c_str(), 0755);
    sealed = Path("sealed");
    fs::create_directory(sealed);
    ::chmod(sealed.c_str(), 0755);
    std::string path = Write(JoinPath(sealed, "part.nc"), "A\nB\n");
    ASSERT_EQ(::chown(path.c_str(), nobody, nogroup), 0);
    ::chmod(path.c_str(), 0644);
    std::string work = Path("nobody-work");
    fs::create_directory(work);
    ASSERT_EQ(::chown(work.c_str(), nobody, nogroup), 0);
    ::stat(path.c_str(), &before);

    std::fflush(stdout);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        MutableStore.WorkDir = work;
        MutableStore.ChangeFilePath = JoinPath(work, "Tst1chng.txt");
        LoadPath(path);
        SetRow(0, "Z");
        bool saved = SaveFile().ok() && ReadFile(path) == "Z\nB\n" && ui.Failures().empty();
        CloseStore();
        ::_exit(saved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save as the other user failed";
    EXPECT_EQ(ReadFile(path), "Z\nB\n");
    struct stat after;
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, nobody);
    EXPECT_EQ(Names(sealed), std::vector<std::string>{"part.nc"});
}

} // namespace
} // namespace vantor

namespace vantor {
namespace {

// A merge written in place that fails and cannot even be put back has changed the file: the
// message says where its earlier text is, and not that the file is unchanged.
TEST_F(InPlaceSave, AMergeThatCannotBePutBackDoesNotSayTheFileIsUnchanged) {
    std::string merged = Write("merged.nc", "(MERGED)\n");
    std::string path = LoadSealed();
    ChooseMergeFile(merged);
    faulty.failWritesTo = [path](const std::string &p) { return p == path; };
    Status status = MergeFile(1);
    SetFileIo(nullptr);
    std::string told = NotMergedMessage(status).Text;
    EXPECT_NE(told.find("its earlier text is kept in"), std::string::npos) << told;
    EXPECT_EQ(told.find("The file is unchanged"), std::string::npos) << told;
}

} // namespace
} // namespace vantor

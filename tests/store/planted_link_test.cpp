// Another local user who may write in the folder of a program (a workshop's shared folder,
// writable by the group, without the sticky bit) puts a link to a private file of the
// editor's user in the place of the save's new copy while the save goes on: the save never
// writes through that link, nor renames it over the program.
#include "app/store_messages.h"
#include "tests/store/store_fixture.h"
#include "tests/support/other_user.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Puts the link in the new copy's place once, at the moment the case names.
class PlantingIo : public FileIo {
  public:
    enum class When { MadeEmpty, Written };
    When when = When::MadeEmpty;
    std::string folder; // where the save makes its new copy
    std::string victim; // what the link names

    int MakeTempFile(const std::string &dir, const std::string &prefix,
                     std::string *path) override {
        int fd = FileIo::MakeTempFile(dir, prefix, path);
        Made(dir, fd, *path);
        return fd;
    }
    int MakeTempFileAt(int dir, const std::string &dirPath, const std::string &prefix,
                       std::string *path) override {
        int fd = FileIo::MakeTempFileAt(dir, dirPath, prefix, path);
        Made(dirPath, fd, *path);
        return fd;
    }
    int Fsync(int fd) override {
        if (when == When::Written && !temp_.empty())
            Plant();
        return FileIo::Fsync(fd);
    }
    bool planted = false;

  private:
    void Made(const std::string &dir, int fd, const std::string &path) {
        if (fd < 0 || dir != folder)
            return;
        temp_ = path;
        if (when == When::MadeEmpty)
            Plant();
    }
    void Plant() {
        if (planted)
            return;
        planted = true;
        auto plant = [this] {
            ASSERT_EQ(::unlink(temp_.c_str()), 0);
            ASSERT_EQ(::symlink(victim.c_str(), temp_.c_str()), 0);
        };
        if (CanBecomeAnotherUser())
            EXPECT_TRUE(RunAsOtherUser(plant));
        else
            plant();
    }
    std::string temp_;
};

struct PlantCase {
    const char *label;
    PlantingIo::When when;
};

class PlantedLink : public StoreTest, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(PlantedLink, TheSaveNeitherWritesThroughItNorRenamesIt) {
    // The other user reaches the shared folder, not the private file.
    ::chmod(dir.c_str(), 0711);
    std::string shared = Path("shared");
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 0777);
    std::string victim = Write("private", "private\n");
    ::chmod(victim.c_str(), 0600);
    std::string program = Write("shared/part.nc", "N10 G01 X1\n");
    LoadPath(program);
    SetRow(0, "N10 G01 X2");
    PlantingIo io;
    io.when = GetParam().when;
    io.folder = shared;
    io.victim = victim;
    SetFileIo(&io);
    Status saved = SaveFile();
    SetFileIo(nullptr);
    EXPECT_TRUE(io.planted);
    EXPECT_EQ(ReadFile(victim), "private\n");
    struct stat st;
    ASSERT_EQ(::lstat(victim.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "the private file's mode";
    ASSERT_EQ(::lstat(program.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the program was replaced by the link";
    EXPECT_EQ(ReadFile(program), "N10 G01 X1\n");
    EXPECT_TRUE(FailedSaying(saved, NotSavedMessage, "was replaced by another file"));
    EXPECT_EQ(Store.Modified, 1);
    for (const auto &entry : fs::directory_iterator(shared))
        EXPECT_EQ(entry.path().filename(), "part.nc") << "left in the shared folder";
}

INSTANTIATE_TEST_SUITE_P(Saves, PlantedLink,
                         ::testing::Values(PlantCase{"WhenItIsMade", PlantingIo::When::MadeEmpty},
                                           PlantCase{"WhenItIsWritten", PlantingIo::When::Written}),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
} // namespace vantor

// Real processes killed with SIGKILL in the middle of a save of a 1,000,000-line program: the
// file on disk is then the old one or the new one, byte for byte, never a mix or nothing.
#include "tests/support/editor_fixture.h"

#include "app/app.h"
#include "bench/support/nc_generator.h"
#include "store/journal.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

constexpr int kLines = 1000000;
constexpr int kRuns = 20;
const RowIndex kEditedRows[] = {0, 123456, 500000, 999999};

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The file as the save writes it: edited rows keep their own line end.
std::string Edited(std::string text) {
    for (auto row = std::rbegin(kEditedRows); row != std::rend(kEditedRows); ++row) {
        size_t at = 0;
        for (RowIndex r = 0; r < *row; ++r)
            at = text.find('\n', at) + 1;
        size_t end = text.find('\n', at) + 1;
        std::string lineEnd = end >= at + 2 && text[end - 2] == '\r' ? "\r\n" : "\n";
        text.replace(at, end - at, "EDITED ROW " + std::to_string(*row) + lineEnd);
    }
    return text;
}

class KillTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        dir = (fs::temp_directory_path() / ("vantor-kill-" + std::to_string(::getpid()))).string();
        fs::create_directories(dir);
        original = JoinPath(dir, "original.nc");
        bench::GenerateNcFile(original, kLines);
        before = new std::string(ReadAll(original));
        after = new std::string(Edited(*before));
        // The editors of this suite keep their files in its folder; the values before come back.
        for (const char *name : kPlaces) {
            const char *value = std::getenv(name);
            saved.emplace_back(name, value ? value : "");
            ::setenv(name, dir.c_str(), 1);
        }
    }
    static void TearDownTestSuite() {
        for (const auto &[name, value] : saved)
            value.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.c_str(), 1);
        saved.clear();
        delete before;
        delete after;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A child process starts as the editor does (work directory, journal), loads the file,
    // edits four rows, tells its tag and then "r" on the pipe, saves, says "d" and ends.
    pid_t StartSaver(const std::string &path, int *pipeRead, std::string *tag) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        if (pid != 0) {
            ::close(fds[1]);
            *pipeRead = fds[0];
            char bytes[4];
            EXPECT_EQ(::read(fds[0], bytes, 4), 4);
            tag->assign(bytes, 4);
            return pid;
        }
        ::close(fds[0]);
        HeadlessPlatform ui;
        ResetAllState();
        SetPlatform(&ui);
        if (::chdir(dir.c_str()) != 0)
            ::_exit(2);
        InitWorkDirectories();
        StartJournal(MakeInstanceTag);
        (void)!::write(fds[1], Store.InstanceTag.data(), 4);
        MutableStore.CurrentFile = path;
        FindCurrentFileDir();
        LoadFile();
        for (RowIndex row : kEditedRows) {
            WriteRowText(row, "EDITED ROW " + std::to_string(row));
        }
        MutableStore.Modified = 1;
        NoteJournalActivity();
        JournalTick(); // the idle moment after the edits, as the window's timer gives it
        (void)!::write(fds[1], "r", 1);
        bool saved = SaveFile().ok();
        (void)!::write(fds[1], "d", 1);
        ::_exit(saved && ui.Failures().empty() ? 0 : 1);
    }
    // The temporary files a save of `tag` left beside the file.
    static int Strays(const std::string &tag) {
        int n = 0;
        for (const auto &e : fs::directory_iterator(dir))
            n += e.path().filename().string().rfind(tag + "DX", 0) == 0 &&
                 e.path().filename().string().size() == 12; // tag, DX, six mkstemp letters
        return n;
    }

    static constexpr const char *kPlaces[] = {"TMPDIR", "VANTOR_HOME"};
    static std::string dir, original;
    static std::string *before, *after;
    static std::vector<std::pair<std::string, std::string>> saved;
};

std::string KillTest::dir, KillTest::original;
std::string *KillTest::before, *KillTest::after;
std::vector<std::pair<std::string, std::string>> KillTest::saved;

// Each killed save is followed by the next start in the same place: it removes the
// temporary file the save left, and offers the edits back when the old file is still there.
TEST_F(KillTest, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNewOne) {
    std::string path = JoinPath(dir, "part.nc");
    auto freshCopy = [&] {
        fs::copy_file(original, path, fs::copy_options::overwrite_existing);
        int fd = ::open(path.c_str(), O_RDONLY);
        ::fsync(fd); // every run starts with the file on disk, not waiting to be written
        ::close(fd);
    };
    // One save to the end, for how long a save takes here.
    freshCopy();
    int pipeRead = -1;
    std::string tag;
    pid_t pid = StartSaver(path, &pipeRead, &tag);
    char c = 0;
    ASSERT_EQ(::read(pipeRead, &c, 1), 1);
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::read(pipeRead, &c, 1), 1);
    auto took = std::chrono::steady_clock::now() - start;
    ::close(pipeRead);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(ReadAll(path) == *after) << "the save itself is wrong";
    {
        EditorSession next(dir); // it ended before its exit: nothing unsaved, nothing asked
        next.Start();
        next.ExpectNoSurprises();
    }

    std::mt19937 random(static_cast<unsigned>(::getpid()));
    auto longest = std::chrono::duration_cast<std::chrono::microseconds>(took) * 3 / 2;
    std::uniform_int_distribution<long long> moment(0, longest.count());
    int olds = 0, news = 0, strays = 0, offered = 0;
    for (int run = 0; run < kRuns; ++run) {
        freshCopy();
        pid = StartSaver(path, &pipeRead, &tag);
        ASSERT_EQ(::read(pipeRead, &c, 1), 1);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ::close(pipeRead);
        std::string now = ReadAll(path);
        bool old = now == *before, fresh = now == *after;
        EXPECT_TRUE(old || fresh) << "run " << run << ": the file is neither (" << now.size()
                                  << " bytes)";
        olds += old;
        news += fresh;
        strays += Strays(tag);

        EditorSession next(dir);
        if (old)
            next.ui.ExpectMessageBox(IDNO, "has unsaved changes from an editor that ended");
        next.Start();
        offered += !next.ui.MessageBoxes().empty();
        next.ExpectNoSurprises();
        EXPECT_EQ(Strays(tag), 0) << "run " << run << ": a temporary file is still there";
    }
    std::cout << "[ kill test ] " << kRuns << " saves of " << kLines << " lines (" << before->size()
              << " bytes, a save takes "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms) killed at random: " << olds << " left the old file, " << news
              << " the new one; " << strays << " left a temporary file, removed by the next "
              << "start, which offered the edits back " << offered << " times\n";
    RecordProperty("old", olds);
    RecordProperty("new", news);
}

} // namespace
} // namespace vantor

// A long load lets window messages through now and then, so that the rows found so far are
// painted: the messages that act on the file wait until the load is done.
#include "tests/support/editor_fixture.h"

#include "app/main_window.h"
#include "store/file_io.h"
#include "store/line_store.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace vantor {
namespace {

// Reads the file slowly, as a disk that is not in the page cache does.
class SlowIo : public FileIo {
  public:
    ssize_t PRead(int fd, void *b, size_t n, std::uint64_t at) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return FileIo::PRead(fd, b, n, at);
    }
};

std::string Lines(int n) {
    std::string text;
    char row[48];
    for (int i = 0; i < n; ++i) {
        std::snprintf(row, sizeof row, "N%d G01 X%d.5 Y-%d\n", (i + 1) * 10, i, i % 97);
        text += row;
    }
    return text;
}

class LongLoadTest : public EditorTest {
  protected:
    // Loads a long program slowly with `load`; `meanwhile` runs at the load's first pass of
    // window messages.
    void LoadSlowly(const std::function<void()> &meanwhile, const std::function<void()> &load) {
        bool first = true;
        ed.ui.WhilePrinting([&] {
            if (!first)
                return;
            first = false;
            meanwhile();
        });
        SlowIo slow;
        SetFileIo(&slow);
        load();
        SetFileIo(nullptr);
        ed.ui.WhilePrinting(nullptr);
        ASSERT_FALSE(first) << "the load let no messages through";
    }
    static constexpr int kRows = 300000;
    std::string path = ed.WriteFile("long.nc", Lines(kRows));
};

// The close button pressed during the load: the window stays until the load ends, then
// closes as Exit does.
TEST_F(LongLoadTest, ACloseWaitsUntilTheLoadIsDone) {
    ed.Start();
    LoadSlowly(
        [&] {
            ed.ui.Send(WM_CLOSE);
            EXPECT_TRUE(ed.ui.WindowExists());
            EXPECT_EQ(Store.FileOpen, 1);
        },
        [&] {
            ed.ui.ExpectFileDialog(path);
            ed.Command(IDM_OPEN);
        });
    ASSERT_TRUE(ed.ui.WindowExists());
    EXPECT_EQ(Store.CurrentFile, path);
    EXPECT_EQ(Store.LastRow, kRows); // and the empty row after the last line end
    EXPECT_EQ(ed.StoreRow(kRows - 1),
              "N3000000 G01 X299999.5 Y-" + std::to_string((kRows - 1) % 97));
    ASSERT_TRUE(ed.ui.Timers().count(kCloseTimer));
    ed.ui.FireTimer(kCloseTimer);
    EXPECT_FALSE(ed.ui.WindowExists());
    EXPECT_FALSE(ed.ui.Timers().count(kCloseTimer));
}

// The focus coming back during the first load, after another program renamed a new version
// over the file: the question comes once the load is done, about the file as loaded, never in
// the middle of it.
TEST_F(LongLoadTest, TheFocusCheckWaitsUntilTheLoadIsDone) {
    ed.ui.ExpectMessageBox(IDNO, path + " has been changed by another program.");
    LoadSlowly(
        [&] {
            std::string temp = ed.WriteFile("cam-output.tmp", "(NEW VERSION)\n");
            ASSERT_EQ(std::rename(temp.c_str(), path.c_str()), 0);
            ed.ui.Send(WM_SETFOCUS);
            EXPECT_TRUE(ed.ui.MessageBoxes().empty()) << "asked in the middle of the load";
        },
        [&] { ed.Start({path}); });
    ed.ui.Send(WM_PAINT);
    EXPECT_EQ(ed.ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(Store.LastRow, kRows);
    EXPECT_EQ(ed.StoreRow(0), "N10 G01 X0.5 Y-0"); // the version loaded, kept
}

} // namespace
} // namespace vantor

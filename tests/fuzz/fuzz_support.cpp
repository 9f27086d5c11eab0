#include "tests/fuzz/fuzz_targets.h"

#include "app/app.h"
#include "app/app_internal.h"
#include "app/main_window.h"
#include "platform/headless/headless_platform.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/store_internal.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace vantor::fuzz {

int FuzzStoreLoad(const std::uint8_t *data, std::size_t size);
int FuzzNcPasses(const std::uint8_t *data, std::size_t size);
int FuzzSettings(const std::uint8_t *data, std::size_t size);
int FuzzCommandLine(const std::uint8_t *data, std::size_t size);
int FuzzMacroFile(const std::uint8_t *data, std::size_t size);
int FuzzCompare(const std::uint8_t *data, std::size_t size);
int FuzzJournal(const std::uint8_t *data, std::size_t size);
int FuzzHandover(const std::uint8_t *data, std::size_t size);
int FuzzSearch(const std::uint8_t *data, std::size_t size);

const std::vector<Target> &Targets() {
    static const std::vector<Target> targets = {
        {"store_load", FuzzStoreLoad}, {"nc_passes", FuzzNcPasses},
        {"settings", FuzzSettings},    {"command_line", FuzzCommandLine},
        {"macro_file", FuzzMacroFile}, {"compare", FuzzCompare},
        {"journal", FuzzJournal},      {"handover", FuzzHandover},
        {"search", FuzzSearch},
    };
    return targets;
}

const std::string &ScratchDir() {
    static const std::string dir = [] {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantor-fuzz-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        std::string made = ::mkdtemp(name.data()) ? name.data() : "/tmp";
        ::mkdir(JoinPath(made, "work").c_str(), 0700);
        // Gone when the run ends (at its time limit too); a crash leaves it to look at.
        if (made != "/tmp") {
            static std::string made_dir;
            made_dir = made;
            std::atexit([] {
                std::error_code ec;
                std::filesystem::remove_all(made_dir, ec);
            });
        }
        SetPlatform(&Ui());
        return made;
    }();
    return dir;
}

HeadlessPlatform &Ui() {
    static HeadlessPlatform ui;
    return ui;
}

void WriteBytes(const std::string &path, const std::uint8_t *data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
}

void StartWindow(HeadlessPlatform &ui) {
    const std::string &dir = ScratchDir();
    ResetAllState();
    SetPlatform(&ui);
    SetMainWindowProc(MainWndProc);
    MutableApp.HomeDir = dir;
    MutableStore.WorkDir = JoinPath(dir, "work");
    MutableStore.InstanceTag = "Fuzz";
    MutableStore.ChangeFilePath = JoinPath(MutableStore.WorkDir, "Fuzzchng.txt");
    ui.CreateMainWindow(MainWndProc);
    MutableApp.MainWindow = kMainWindow;
    ui.ShowMaximized();
}

void EndWindow() {
    MutableStore.Modified = 0;
    CloseStore();
    SetPlatform(&Ui());
}

std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace vantor::fuzz

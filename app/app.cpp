#include "app/app.h"

#include "app/compare_commands.h"
#include "app/file_commands.h"
#include "app/main_window.h"
#include "app/recovery.h"
#include "store/paths.h"
#include "colors/color_dialog.h"
#include "colors/color_table.h"
#include "compare/compare_engine.h"
#include "compare/diff_command.h"
#include "compare/ui/compare_dialogs.h"
#include "platform/install_paths.h"
#include "macros/macros.h"
#include "platform/platform.h"
#include "resources/resources.h"
#include "search/search.h"
#include "store/block_buffer.h"
#include "store/file_io.h"
#include "store/journal.h"
#include "store/line_store.h"
#include "print/print.h"
#include "view/view.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <iostream>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

AppState App;

namespace {

constexpr const char* kSettingsName = "VTED.INI";
constexpr const char* kHandoffName = "newnm.fil";
constexpr size_t kSettingsSize = sizeof(AppState::SettingsImage);
constexpr size_t kMaxArgument = 259;

std::string CurrentDirectory() {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return ".";
    return buffer;
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    return JoinPath(CurrentDirectory(), path);
}

void MakeDirectory(const std::string& path, mode_t mode) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        ::mkdir(path.c_str(), mode);
}

// Copies what the settings file holds after the image (a file written by a later version
// may be longer) to fd; true when there is nothing to copy.
bool CopySettingsTail(const std::string& path, int fd) {
    int in = ::open(path.c_str(), O_RDONLY);
    if (in < 0)
        return errno == ENOENT;
    bool ok = ::lseek(in, static_cast<off_t>(kSettingsSize), SEEK_SET) >= 0;
    char buffer[8192];
    while (ok) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            break;
        ok = n > 0 && WriteAll(fd, buffer, static_cast<size_t>(n));
    }
    int error = errno;
    ::close(in);
    errno = error;
    return ok;
}

// Writes the hand-off file with the path for the running editor; false when it cannot.
bool WriteHandoffFile(const std::string& path) {
    std::string handoff = JoinPath(App.HomeDir, kHandoffName);
    ::unlink(handoff.c_str());
    int fd = ::open(handoff.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, path.data(), path.size());
    ::close(fd);
    return ok;
}

// A second start: hand the file to the editor that runs, bring it forward, and end.
void HandOver() {
    if (HasText(App.PendingOpenPath) && FileExists(App.PendingOpenPath)) {
        if (!WriteHandoffFile(AbsolutePath(App.PendingOpenPath)))
            return;
        Plat().SendHandoffToRunningEditor();
    }
    Plat().ActivateRunningEditor();
}

} // namespace

void ResetAppState() { App = AppState(); }

void ResetAllState() {
    ResetAppState();
    ResetStoreState();
    ResetViewState();
    ResetBlockBufferState();
    ResetFileDialogState();
    ResetSearchState();
    ResetPrintState();
    ResetCompareState();
    ResetCompareUiState();
    ResetMacroState();
    for (ColorRecord& r : ColorTable)
        r = ColorRecord();
    ResetColorDialogState();
}

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    // The compare without a window reads its own words, --help among them.
    if (!args.empty() && args[0] == "--diff") {
        cl.mode = StartMode::Diff;
        cl.diffArgs.assign(args.begin() + 1, args.end());
        return cl;
    }
    std::vector<std::string> words;
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h")
            cl.showHelp = true;
        else if (a == "--version")
            cl.showVersion = true;
        else
            words.push_back(a);
    }
    if (words.empty())
        return cl;
    const std::string& first = words[0];
    auto rest = [&](size_t from) {
        std::string joined;
        for (size_t i = from; i < words.size(); ++i)
            joined += (i > from ? " " : "") + words[i];
        return joined;
    };
    if (first == "V" || first == "--view") {
        cl.mode = StartMode::ViewOnly;
        cl.argument = rest(1);
    } else if (first == "C" || first == "--compare") {
        cl.mode = StartMode::Compare;
        if (words.size() >= 2)
            cl.compareFile2 = words[1];
        if (words.size() >= 3)
            cl.compareFile1 = rest(2);
        cl.argument = rest(1);
        if (!HasText(cl.argument))
            cl.mode = StartMode::Edit; // a compare with nothing to compare is plain editing
    } else if (first == "--print") {
        cl.mode = StartMode::Print;
        cl.error = ParsePrintArguments({words.begin() + 1, words.end()}, &cl.print);
        return cl;
    } else if (first == "--print-compare") {
        cl.mode = StartMode::PrintCompare;
        cl.error =
            ParsePrintCompareArguments({words.begin() + 1, words.end()}, &cl.printCompare);
        return cl;
    } else if (first.rfind("--", 0) == 0) {
        cl.error = "unknown option " + first;
    } else {
        cl.argument = rest(0);
    }
    if (cl.argument.size() > kMaxArgument)
        cl.error = "the path is longer than 259 characters";
    return cl;
}

std::string CommandLineHelp() {
    return std::string("Usage: vantor [FILE]\n"
           "       vantor V FILE            open FILE view-only (also --view FILE)\n"
           "       vantor C FILE2 FILE1     compare FILE1 with FILE2 and end (also --compare)\n"
           "       vantor --print FILE --pdf OUT.pdf [--nc-layout] [--rows FIRST-LAST]\n"
           "                                print FILE (in the NC layout; only its rows FIRST\n"
           "                                to LAST) into OUT.pdf, without a window, and end\n"
           "       vantor --print-compare FILE2 FILE1 --pdf OUT.pdf [--differences-only]\n"
           "                                [--look-ahead N] [--ignore-spaces]\n"
           "                                compare FILE1 with FILE2 and print the results\n"
           "                                (or the differences only) into OUT.pdf\n"
           "       ") + DiffCommandUsage() + "\n"
           "                                compare without a window: the results on standard\n"
           "                                output; exit 0 identical, 1 different, 2 trouble\n"
           "       vantor --help | --version\n"
           "\n"
           "When an editor of this user is already running, FILE is handed to it and this\n"
           "start ends. Work files go to VTEDTMP in the current directory (or $TMPDIR),\n"
           "macros to MACROS, settings to VTED.INI.\n";
}

std::string MakeInstanceTag() {
    static const char alphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static std::mt19937 generator(static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ (::getpid() << 16)));
    std::string tag;
    for (int i = 0; i < 4; ++i) {
        int r = static_cast<int>(generator() % 32768);
        tag += alphabet[r / 529];
    }
    return tag;
}

void InitWorkDirectories() {
    App.HomeDir = CurrentDirectory();
    MakeDirectory(JoinPath(App.HomeDir, "VTEDTMP"), 0700);
    MakeDirectory(JoinPath(App.HomeDir, "MACROS"), 0755);
    Store.WorkDir = JoinPath(App.HomeDir, "VTEDTMP");
    Store.InstanceTag = MakeInstanceTag();
    // The temporary-name rule of this platform: $TMPDIR when it names a directory.
    if (const char* tmp = std::getenv("TMPDIR")) {
        struct stat st;
        if (*tmp && ::stat(tmp, &st) == 0 && S_ISDIR(st.st_mode)) {
            std::string dir = tmp;
            while (dir.size() > 1 && dir.back() == '/')
                dir.pop_back();
            Store.WorkDir = dir;
        }
    }
    Store.ChangeFilePath = JoinPath(Store.WorkDir, Store.InstanceTag + "chng.txt");
    App.MacroDir = JoinPath(JoinPath(App.HomeDir, "MACROS"), "");
    if (App.MacroDir.back() != '/')
        App.MacroDir += '/';
    MakeDirectory(JoinPath(App.HomeDir, "INIT"), 0755);
    MakeDirectory(JoinPath(App.HomeDir, "TEMP"), 0755);
    App.TempDir = JoinPath(App.HomeDir, "TEMP") + "/";
    if (::chdir(App.HomeDir.c_str()) != 0)
        return;
}

void LoadSettings() {
    std::string path = JoinPath(App.HomeDir, kSettingsName);
    int fd = FileExists(path) ? ::open(path.c_str(), O_RDWR) : -1;
    if (fd < 0) {
        DefaultSettings();
        return;
    }
    size_t got = 0;
    while (got < kSettingsSize) {
        ssize_t n = ::read(fd, App.SettingsImage + got, kSettingsSize - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // What a short file lacks is zero: black for the colour records it does not hold whole.
    if (got < kColorTableBytes)
        got -= got % kColorRecordBytes;
    std::memset(App.SettingsImage + got, 0, kSettingsSize - got);
    ReadColorRecords(App.SettingsImage);
}

int SaveSettings() {
    WriteColorRecords(App.SettingsImage);
    // Written beside the old file and renamed over it, so a failed write never leaves a
    // half-written settings file; what a longer file holds after the image goes along.
    std::string path = JoinPath(App.HomeDir, kSettingsName);
    std::string temp = Io().MakeTemp(App.HomeDir, std::string(kSettingsName) + ".");
    if (temp.empty())
        return -1;
    int fd = Io().Open(temp, O_WRONLY | O_TRUNC);
    bool ok = fd >= 0 && WriteAll(fd, App.SettingsImage, kSettingsSize) &&
              CopySettingsTail(path, fd) && Io().Fsync(fd) == 0 && Io().Fchmod(fd, 0644) == 0;
    if (fd >= 0 && Io().Close(fd) != 0)
        ok = false;
    if (ok && Io().Rename(temp, path) == 0)
        return 0;
    int error = errno;
    Io().Unlink(temp);
    errno = error;
    return -1;
}

void DefaultSettings() {
    SetDefaultColors();
    std::memset(App.SettingsImage, 0, kSettingsSize);
    SaveSettings();
}

void RemoveWorkFiles() {
    EndJournal();
    if (Store.WorkDir.empty() || Store.InstanceTag.size() != 4)
        return;
    DIR* dir = ::opendir(Store.WorkDir.c_str());
    if (!dir)
        return;
    uid_t me = ::getuid();
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.compare(0, Store.InstanceTag.size(), Store.InstanceTag) != 0)
            continue;
        // Only our own regular files: the work directory may be a shared $TMPDIR.
        std::string path = JoinPath(Store.WorkDir, name);
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me)
            ::unlink(path.c_str());
    }
    ::closedir(dir);
    if (::chdir(App.HomeDir.c_str()) != 0)
        return;
}

int StartEditor(const std::vector<std::string>& args) {
    CommandLine cl = ParseCommandLine(args);
    CursorKind previousCursor = BeginWaitCursor();
    App.PendingOpenPath = cl.argument;
    App.HomeDir = CurrentDirectory();
    App.HelpFile = JoinPath(App.HomeDir, "vantor.hlp");
    if (cl.mode == StartMode::ViewOnly)
        Store.ViewOnly = 1;
    if (Plat().RunningEditorExists()) {
        HandOver();
        EndWaitCursor(previousCursor);
        return 0;
    }
    if (!Plat().CreateMainWindow(MainWndProc)) {
        EndWaitCursor(previousCursor);
        return 0;
    }
    App.MainWindow = kMainWindow;
    Store.FileOpen = 0;
    Store.PendingRow = -1;
    View.BlockMarking = 0;
    ClearBlock();
    UpdateMenuState(App.MainWindow);
    InitWorkDirectories();
    StartJournal(MakeInstanceTag); // claims the tag among the editors of this work directory
    LoadSettings();
    Store.LfOnly = true; // new files get this platform's line end
    App.MouseTimerSlow = App.MouseTimerFast = false;
    Store.MergeBackup = MergeBackupState();
    Macros.MacroDir = App.MacroDir;
    ScanMacros();
    View.ColorsEnabled = 1;
    View.ColorChanges = 0;
    ClearCutMarks();
    ClearCopyMarks();
    ClearBlock();
    SetCaretVisible(false);
    View.CaretShown = 0;
    EndWaitCursor(previousCursor);
    Plat().ShowMaximized();
    Plat().BringToFront();
    Plat().ListenForHandoffs();

    if (cl.mode == StartMode::Compare) {
        RunCompareStart(App.MainWindow, cl.compareFile1, cl.compareFile2);
        App.PendingOpenPath.clear();
        SendToMain(WM_CLOSE);
        return 0;
    }
    if (cl.mode == StartMode::Edit && OfferRecovery(App.MainWindow))
        App.PendingOpenPath.clear(); // the recovered file is the one open
    if (HasText(App.PendingOpenPath)) {
        Store.CurrentFile = AbsolutePath(App.PendingOpenPath);
        if (FileExists(Store.CurrentFile)) {
            OpenStartupFile(App.MainWindow);
        } else {
            FileDialogs.StartupDir = App.PendingOpenPath;
            Store.CurrentFile.clear();
        }
    }
    App.PendingOpenPath.clear();
    return 1;
}

int VantorMain(const std::vector<std::string>& args) {
    CommandLine cl = ParseCommandLine(args);
    if (!cl.error.empty()) {
        std::fprintf(stderr, "vantor: %s\n%s", cl.error.c_str(), CommandLineHelp().c_str());
        return 2;
    }
    if (cl.showHelp) {
        std::fputs(CommandLineHelp().c_str(), stdout);
        std::fputs(ProgramFilesHelp().c_str(), stdout);
        return 0;
    }
    if (cl.showVersion) {
        std::printf("%s %s\n", kProgramTitle, kVersionText);
        return 0;
    }
    if (cl.mode == StartMode::Diff)
        return RunDiffCommand(cl.diffArgs, std::cout, std::cerr);
    if (cl.mode == StartMode::Print)
        return RunPrintRequest(cl.print);
    if (cl.mode == StartMode::PrintCompare)
        return RunPrintCompareRequest(cl.printCompare);
    if (StartEditor(args) == 0)
        return 0;
    return Plat().Run();
}

} // namespace vantor

#include "app/app.h"
#include "app/app_internal.h"
#include "backplot/ui/backplot_pane.h"

#include "app/compare_commands.h"
#include "app/file_commands.h"
#include "app/main_window.h"
#include "app/nc_batch.h"
#include "app/plot_command.h"
#include "app/recovery.h"
#include "app/store_messages.h"
#include "base/io.h"
#include "colors/color_dialog.h"
#include "colors/color_table.h"
#include "compare/compare_engine.h"
#include "compare/diff_command.h"
#include "compare/ui/compare_dialogs.h"
#include "macros/macros.h"
#include "motion/info_command.h"
#include "motion/machine_profile.h"
#include "motion/ui/program_info.h"
#include "platform/install_paths.h"
#include "platform/platform.h"
#include "platform/user_dir.h"
#include "print/print.h"
#include "resources/resources.h"
#include "search/search.h"
#include "store/block_buffer.h"
#include "store/file_io.h"
#include "store/journal.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/undo.h"
#include "view/view.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iostream>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor {

template <> AppState OwnedState<AppState, app_detail::Owner>::state_{};

namespace {

constexpr const char *kSettingsName = "VTED.INI";
constexpr const char *kHandoffName = "newnm.fil";
constexpr size_t kSettingsSize = sizeof(AppState::SettingsImage);
// The longest path this platform opens; a longer one is refused, never cut.
constexpr size_t kMaxPath = PATH_MAX - 1;

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return ".";
    return buffer;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// One directory per user for settings, macros and the hand-off file.
std::string HomeDirectory() {
    const char *own = std::getenv("VANTOR_HOME");
    if (own && *own)
        return WithoutTrailingSlashes(AbsolutePath(own));
    const char *data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return JoinPath(WithoutTrailingSlashes(data), "vantor");
    const char *home = std::getenv("HOME");
    std::string user = home && *home ? home : "";
    if (user.empty())
        if (const passwd *pw = ::getpwuid(::getuid()))
            user = pw->pw_dir ? pw->pw_dir : "";
    return JoinPath(WithoutTrailingSlashes(user.empty() ? "/tmp" : user), ".local/share/vantor");
}

void MakeDirectory(const std::string &path, mode_t mode) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        ::mkdir(path.c_str(), mode);
}

// Copies what the settings file holds after the image (a file written by a later version
// may be longer) to fd; true when there is nothing to copy.
bool CopySettingsTail(const std::string &path, int fd) {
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

// Why an existing settings file must not be replaced (one the user may not write, or that
// is not a file), as an errno value; 0 when it may be written.
int SettingsNotWritable(const std::string &path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return 0;
    if (!S_ISREG(st.st_mode))
        return EINVAL;
    if (::access(path.c_str(), W_OK) != 0)
        return errno;
    return 0;
}

std::string HandoffPath() { return JoinPath(App.HomeDir, kHandoffName); }

// Writes the hand-off file with the path for the running editor: a new file of our own,
// never through a link or into a file someone else made. Empty, or the reason it failed.
// A view-only start puts "V" before the path.
std::string WriteHandoffFile(const std::string &path, bool viewOnly) {
    std::string text = (viewOnly ? "V" : "") + path;
    std::string handoff = HandoffPath();
    ::unlink(handoff.c_str());
    int fd = ::open(handoff.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::strerror(errno);
    bool ok = WriteAll(fd, text.data(), text.size());
    int error = errno;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        return {};
    ::unlink(handoff.c_str());
    return std::strerror(error);
}

// The file of a second start that the running editor did not take (it is ending, or it
// reads another home directory): this start goes on as an editor of its own.
constexpr int kOpenOnItsOwn = -1;

// A second start: hand the file to the editor that runs, bring it forward, and end.
int HandOver() {
    const std::string &path = App.PendingOpenPath;
    // A file that does not exist yet goes too: the running editor offers to create it.
    if (HasText(path)) {
        std::string problem = WriteHandoffFile(path, Store.StartedViewOnly != 0);
        if (!problem.empty()) {
            std::fprintf(stderr, "vantor: %s: not handed to the running editor: %s: %s\n",
                         path.c_str(), HandoffPath().c_str(), problem.c_str());
            return 2;
        }
        if (!Plat().SendHandoffToRunningEditor()) {
            ::unlink(HandoffPath().c_str());
            std::fprintf(stderr,
                         "vantor: %s: the running editor did not take it (it is ending, or "
                         "it uses another home directory than %s): opened here\n",
                         path.c_str(), App.HomeDir.c_str());
            return kOpenOnItsOwn;
        }
    }
    Plat().ActivateRunningEditor();
    return 0;
}

} // namespace

std::string AbsolutePath(const std::string &path) {
    if (path.empty() || path[0] == '/')
        return path;
    return JoinPath(CurrentDirectory(), path);
}

void ResetAppState() { MutableApp = AppState(); }

BusyScope::BusyScope() { ++MutableApp.BusyDepth; }

BusyScope::~BusyScope() {
    if (--MutableApp.BusyDepth > 0 || App.HandedOverPath.empty())
        return;
    // Opened as a command of its own: it may ask about unsaved changes first.
    MutableApp.PendingOpenPath = App.HandedOverPath;
    MutableApp.PendingOpenViewOnly = App.HandedOverViewOnly;
    MutableApp.HandedOverPath.clear();
    MutableApp.HandedOverViewOnly = false;
    SendCommand(IDM_OPEN);
}

bool ReadHandoffFile(std::string *path, bool *viewOnly) {
    std::string handoff = HandoffPath();
    // Only a file of our own: never a link, a FIFO or a file another user put there.
    int fd = ::open(handoff.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    std::string text;
    char buffer[4096];
    while (ours && text.size() <= kMaxPath) {
        ssize_t n = ReadSome(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ours)
        return false;
    ::unlink(handoff.c_str());
    *viewOnly = text.size() > 1 && text[0] == 'V' && text[1] == '/';
    if (*viewOnly)
        text.erase(0, 1);
    // The whole path or nothing: a path is never cut.
    if (text.empty() || text.size() > kMaxPath || text[0] != '/' ||
        text.find('\0') != std::string::npos)
        return false;
    *path = text;
    return true;
}

void ResetAllState() {
    ResetAppState();
    ResetStoreState();
    SetStoreNoticeHook(ShowStoreNotice);
    ResetViewState();
    ResetBlockBufferState();
    ResetFileDialogState();
    ResetSearchState();
    ResetPrintState();
    ResetCompareState();
    ResetCompareUiState();
    ResetMacroState();
    ClearColorTable();
    ResetColorDialogState();
    ResetProgramInfoState();
    ResetBackplotPane();
}

CommandLine ParseCommandLine(const std::vector<std::string> &args) {
    CommandLine cl;
    // The compare without a window reads its own words, --help among them.
    if (!args.empty() && args[0] == "--diff") {
        cl.mode = StartMode::Diff;
        cl.diffArgs.assign(args.begin() + 1, args.end());
        return cl;
    }
    std::vector<std::string> words;
    for (const std::string &a : args) {
        if (a == "--help" || a == "-h")
            cl.showHelp = true;
        else if (a == "--version")
            cl.showVersion = true;
        else
            words.push_back(a);
    }
    if (words.empty())
        return cl;
    const std::string &first = words[0];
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
        cl.error = ParsePrintCompareArguments({words.begin() + 1, words.end()}, &cl.printCompare);
        return cl;
    } else if (first.rfind("--", 0) == 0) {
        cl.error = "unknown option " + first;
    } else {
        cl.argument = rest(0);
    }
    if (cl.mode != StartMode::Compare && AbsolutePath(cl.argument).size() > kMaxPath)
        cl.error = "the path is longer than " + std::to_string(kMaxPath) + " characters";
    return cl;
}

std::string CommandLineHelp() {
    return std::string(
               "Usage: vantor [FILE]\n"
               "       vantor V FILE            open FILE view-only (also --view FILE)\n"
               "       vantor C FILE2 FILE1     compare FILE1 with FILE2 and end (also --compare)\n"
               "       vantor --print FILE --pdf OUT.pdf [--nc-layout] [--rows FIRST-LAST]\n"
               "                                print FILE (in the NC layout; only its rows FIRST\n"
               "                                to LAST) into OUT.pdf, without a window, and end\n"
               "       vantor --print-compare FILE2 FILE1 --pdf OUT.pdf [--differences-only]\n"
               "                                [--look-ahead N] [--ignore-spaces]\n"
               "                                compare FILE1 with FILE2 and print the results\n"
               "                                (or the differences only) into OUT.pdf\n"
               "       ") +
           DiffCommandUsage() +
           "\n"
           "                                compare without a window: the results on standard\n"
           "                                output; exit 0 identical, 1 different, 2 trouble\n"
           "       " +
           InfoCommandUsage() +
           "\n"
           "                                the program's extents, lengths, time estimates, tools\n"
           "                                and problems; exit 0 none, 1 problems, 2 trouble\n"
           "       " +
           PlotCommandUsage() +
           "\n"
           "                                draw the program's moves into a PNG (800x600, top\n"
           "                                view by default); exit 0 written, 2 trouble\n"
           "       vantor --help | --version\n"
           "\n"
           "FILE is taken relative to the current directory. When an editor of this user is\n"
           "already running on this desktop, FILE is handed to it and this start ends.\n"
           "\n"
           "Where the files go:\n"
           "  settings (VTED.INI), macros (MACROS/), machine profile (MACHINE.INI),\n"
           "  backplot pane (BACKPLOT.INI), hand-off file (newnm.fil):\n"
           "      $VANTOR_HOME, else $XDG_DATA_HOME/vantor, else ~/.local/share/vantor\n"
           "      (now " +
           HomeDirectory() +
           ")\n"
           "  work files, removed at exit: vantor-UID under $TMPDIR, else /tmp (when anyone\n"
           "      may rename in it or none can be made there: under $XDG_RUNTIME_DIR, else\n"
           "      the settings' folder)\n"
           "  hand-off socket: $XDG_RUNTIME_DIR, else vantor-UID under /tmp\n"
           "Nothing is written into the folders of the files you edit, but the file itself.\n"
           "\n" +
           UtilitiesHelp();
}

// The work files' directory: "vantor-<uid>" under $TMPDIR or /tmp, only ours. When another
// user or a link holds that name, a fresh directory of our own is made beside it instead. A
// root where anyone may rename our directory away (world-writable without the sticky bit) is
// passed over for the user's runtime directory, and the home directory comes last: never a
// directory of someone else's.
namespace {

// The names in a directory, without "." and "..".
std::vector<std::string> EntriesOf(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (dirent *e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        ::closedir(d);
    }
    return names;
}

// Where work directories go, in the order they are tried.
std::vector<std::string> WorkDirectoryRoots() {
    std::vector<std::string> roots;
    if (std::string root = SafeTemporaryRoot(); !root.empty())
        roots.push_back(root);
    if (std::string runtime = UserRuntimeDirectory(); !runtime.empty())
        roots.push_back(runtime);
    if (std::find(roots.begin(), roots.end(), App.HomeDir) == roots.end())
        roots.push_back(App.HomeDir);
    return roots;
}

// Moves a regular file of ours from one work directory into the other, never over a file.
bool MoveWorkFile(int from, const std::string &name, int into) {
    struct stat st;
    if (::fstatat(from, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return false;
    if (::fstatat(into, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
        return false;
    return ::renameat(from, name.c_str(), into, name.c_str()) == 0;
}

// The files of the editors that ended in directory `dir` come into the directory `into`,
// each editor's journal last; `dir` goes when that leaves it empty.
void GatherEndedEditors(const std::string &dir, int into) {
    int from = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0)
        return;
    struct stat st;
    if (::fstat(from, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & 0777) != 0700) {
        ::close(from);
        return;
    }
    std::vector<std::string> names = EntriesOf(dir);
    bool moved = false;
    for (const std::string &journal : names) {
        std::string tag = journal.substr(0, 4);
        JournalRecord r;
        if (journal != JournalName(tag) || !ReadJournalFile(JoinPath(dir, journal), &r) ||
            JournalOwnerRuns(r))
            continue;
        for (const std::string &name : names)
            if (name != journal && name.compare(0, tag.size(), tag) == 0)
                MoveWorkFile(from, name, into);
        moved = MoveWorkFile(from, journal, into) || moved;
    }
    ::close(from);
    if (moved)
        ::rmdir(dir.c_str()); // stays while anything is left in it
}

} // namespace

// The work files' directory: "vantor-<uid>" under $TMPDIR or /tmp, only ours. When another
// user or a link holds that name, a fresh directory of our own is made beside it instead. A
// root where anyone may rename our directory away (world-writable without the sticky bit) is
// passed over for the user's runtime directory, and the home directory comes last: never a
// directory of someone else's.
std::string MakeWorkDirectory() {
    MutableApp.UsualWorkDirTaken.clear();
    for (const std::string &root : WorkDirectoryRoots()) {
        std::string dir = UserTemporaryDirectory(root);
        if (MakeUserOnlyDirectory(dir))
            return dir;
        struct stat st;
        if (App.UsualWorkDirTaken.empty() && ::lstat(dir.c_str(), &st) == 0)
            MutableApp.UsualWorkDirTaken = dir;
        std::string pattern = dir + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) != nullptr) {
            MutableApp.RemoveWorkDirAtExit = true;
            return buffer.data();
        }
    }
    return std::string();
}

void GatherEndedEditorsWorkFiles() {
    if (Store.WorkDir.empty())
        return;
    int held = HeldWorkDirectory();
    int into = held >= 0
                   ? held
                   : ::open(Store.WorkDir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (into < 0)
        return;
    for (const std::string &root : WorkDirectoryRoots()) {
        const std::string usual = UserTemporaryDirectory(root);
        const std::string title = TitleOf(usual), prefix = title + "-";
        for (const std::string &name : EntriesOf(root)) {
            // "vantor-UID" and the "vantor-UID-XXXXXX" of mkdtemp, not a batch run's.
            bool made = name.size() == prefix.size() + 6 &&
                        name.compare(0, prefix.size(), prefix) == 0 &&
                        name.find('-', prefix.size()) == std::string::npos;
            std::string dir = JoinPath(root, name);
            if ((name == title || made) && dir != Store.WorkDir)
                GatherEndedEditors(dir, into);
        }
    }
    if (into != held)
        ::close(into);
}

void TellWorkDirectoryTakenOnce() {
    // The record in the home directory: said once for each name taken.
    const std::string record = JoinPath(App.HomeDir, "WORKDIR.TAKEN");
    if (App.UsualWorkDirTaken.empty()) {
        ::unlink(record.c_str());
        return;
    }
    std::string said;
    if (std::FILE *in = std::fopen(record.c_str(), "r")) {
        char line[PATH_MAX + 2];
        if (std::fgets(line, sizeof line, in))
            said = line;
        std::fclose(in);
    }
    if (said == App.UsualWorkDirTaken + "\n")
        return;
    ShowStoreMessage(WorkDirectoryTakenMessage(App.UsualWorkDirTaken, Store.WorkDir));
    if (std::FILE *out = std::fopen(record.c_str(), "w")) {
        std::fprintf(out, "%s\n", App.UsualWorkDirTaken.c_str());
        std::fclose(out);
    }
}

std::string MakeInstanceTag() {
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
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
    MutableApp.HomeDir = HomeDirectory();
    MakeDirectories(App.HomeDir);
    MakeDirectory(JoinPath(App.HomeDir, "MACROS"), 0755);
    std::string workDir = MakeWorkDirectory();
    UseWorkDirectory(workDir, MakeInstanceTag());
    MutableApp.MacroDir = JoinPath(App.HomeDir, "MACROS") + "/";
    MakeDirectory(JoinPath(App.HomeDir, "INIT"), 0755);
    MakeDirectory(JoinPath(App.HomeDir, "TEMP"), 0755);
    MutableApp.TempDir = JoinPath(App.HomeDir, "TEMP") + "/";
}

void LoadSettings() {
    std::string path = JoinPath(App.HomeDir, kSettingsName);
    if (!FileExists(path)) {
        DefaultSettings();
        return;
    }
    // Read-only settings are read as they are; a FIFO or device is not waited on.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        // Unreadable: defaults for this run, and the file stays as the user left it.
        ClearColorTable();
        std::memset(MutableApp.SettingsImage, 0, kSettingsSize);
        return;
    }
    size_t got = 0;
    while (got < kSettingsSize) {
        ssize_t n = ::read(fd, MutableApp.SettingsImage + got, kSettingsSize - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // What a short file lacks is zero: black for the colour records it does not hold whole.
    if (got < kColorTableBytes)
        got -= got % kColorRecordBytes;
    std::memset(MutableApp.SettingsImage + got, 0, kSettingsSize - got);
    ReadColorRecords(App.SettingsImage);
}

int SaveSettings() {
    WriteColorRecords(MutableApp.SettingsImage);
    // Written beside the old file and renamed over it, so a failed write never leaves a
    // half-written settings file; what a longer file holds after the image goes along.
    std::string path = JoinPath(App.HomeDir, kSettingsName);
    if (int refused = SettingsNotWritable(path)) {
        errno = refused; // the caller says so; the file stays as the user made it
        return -1;
    }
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
    std::memset(MutableApp.SettingsImage, 0, kSettingsSize);
    SaveSettings();
}

void RemoveWorkFiles() {
    EndJournal();
    if (Store.WorkDir.empty() || Store.InstanceTag.size() != 4)
        return;
    // The held work directory through its descriptor: its name may have been taken since.
    int held = HeldWorkDirectory();
    int fd =
        held >= 0 ? ::dup(held) : ::open(Store.WorkDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    uid_t me = ::getuid();
    while (dirent *entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.compare(0, Store.InstanceTag.size(), Store.InstanceTag) != 0)
            continue;
        // Only our own regular files: the work directory may be a shared $TMPDIR.
        struct stat st;
        if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == me)
            ::unlinkat(fd, name.c_str(), 0);
    }
    ::closedir(dir);
    if (App.RemoveWorkDirAtExit)
        ::rmdir(Store.WorkDir.c_str()); // stays when another of our editors still uses it
}

int EndOnSignal(int signal) {
    Plat().StopListeningForHandoffs();
    MutableApp.HandedOverPath.clear();
    if (Store.FileOpen && Store.Modified && !Undo.Loading) {
        WriteJournalNow(true);
    } else {
        CloseStore();
        RemoveWorkFiles();
    }
    return 128 + signal;
}

int StartEditor(const std::vector<std::string> &args) {
    CommandLine cl = ParseCommandLine(args);
    CursorKind previousCursor = BeginWaitCursor();
    // A path is taken relative to the directory the command was given in, as it was typed.
    MutableApp.PendingOpenPath =
        cl.mode == StartMode::Compare ? cl.argument : AbsolutePath(cl.argument);
    MutableApp.HomeDir = HomeDirectory();
    MutableApp.HelpFile = JoinPath(App.HomeDir, "vantor.hlp");
    if (cl.mode == StartMode::ViewOnly)
        StartViewOnly();
    // A compare start runs in a window of its own and ends, beside a running editor.
    if (cl.mode != StartMode::Compare && Plat().RunningEditorExists()) {
        int handed = HandOver();
        if (handed != kOpenOnItsOwn) {
            MutableApp.StartExitCode = handed;
            EndWaitCursor(previousCursor);
            return 0;
        }
    }
    if (!Plat().CreateMainWindow(MainWndProc)) {
        EndWaitCursor(previousCursor);
        return 0;
    }
    MutableApp.MainWindow = kMainWindow;
    StartWithNoFile(); // new files get this platform's line end
    ClearBlock();
    UpdateMenuState(App.MainWindow);
    InitWorkDirectories();
    GatherEndedEditorsWorkFiles(); // offered back below, as the editors' of this directory
    RemoveEndedRuns();             // and what killed command-line runs left
    StartJournal(MakeInstanceTag); // claims the tag among the editors of this work directory
    LoadSettings();
    MutableApp.MouseTimerSlow = MutableApp.MouseTimerFast = false;
    SetMacroDir(App.MacroDir);
    ScanMacros();
    SetColoring(true, false);
    ClearCutMarks();
    ClearCopyMarks();
    ClearBlock();
    SetCaretVisible(false);
    EndWaitCursor(previousCursor);
    Plat().ShowMaximized();
    Plat().BringToFront();
    Plat().ListenForHandoffs();

    if (cl.mode == StartMode::Compare) {
        RunCompareStart(App.MainWindow, cl.compareFile1, cl.compareFile2);
        MutableApp.PendingOpenPath.clear();
        SendToMain(WM_CLOSE);
        return 0;
    }
    // A file handed over meanwhile waits until the start-up file is open.
    BusyScope busy;
    TellWorkDirectoryTakenOnce();
    if (cl.mode == StartMode::Edit && OfferRecovery(App.MainWindow))
        MutableApp.PendingOpenPath.clear(); // the recovered file is the one open
    if (HasText(App.PendingOpenPath)) {
        ChooseCurrentFile(App.PendingOpenPath);
        if (FileExists(Store.CurrentFile) || AskCreateFile(Store.CurrentFile)) {
            OpenStartupFile(App.MainWindow);
        } else {
            MutableFileDialogs.StartupDir = App.PendingOpenPath;
            ChooseCurrentFile(std::string());
        }
    }
    MutableApp.PendingOpenPath.clear();
    return 1;
}

int VantorMain(const std::vector<std::string> &args) {
    SetStoreNoticeHook(ShowStoreNotice); // the batch run sets its own
    if (IsUtilityCommand(args))
        return RunUtilityCommand(args, stdout, stderr);
    if (!args.empty() && args[0] == "--plot") {
        // The move files go to this user's work directory, or to the temporary root.
        std::string work = UserTemporaryDirectory(TemporaryRoot());
        if (work.empty() || !MakeUserOnlyDirectory(work))
            work = TemporaryRoot();
        return RunPlotCommand({args.begin() + 1, args.end()}, work, std::cerr);
    }
    if (!args.empty() && args[0] == "--info")
        return RunInfoCommand({args.begin() + 1, args.end()},
                              HomeDirectory() + "/" + kMachineProfileName, std::cout, std::cerr);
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
        return App.StartExitCode;
    return Plat().Run();
}

} // namespace vantor

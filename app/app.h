// Process-wide state made at start-up, the start-up itself, work directories and settings.
// The top layer (the shell): may use every folder below it.
#pragma once

#include "app/print_commands.h"
#include "base/owned_state.h"
#include "platform/messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

enum class StartMode { Edit, ViewOnly, Compare, Print, PrintCompare, Diff };

struct CommandLine {
    StartMode mode = StartMode::Edit;
    std::string argument; // the file (edit, view-only) or "FILE2 FILE1" (compare)
    std::string compareFile2, compareFile1;
    PrintRequest print;                // --print
    PrintCompareRequest printCompare;  // --print-compare
    std::vector<std::string> diffArgs; // the words after --diff
    bool showHelp = false, showVersion = false;
    std::string error; // not empty: the command line could not be read
};

// Reads the command line of this platform: FILE, V FILE, C FILE2 FILE1, --view FILE,
// --compare FILE2 FILE1, --print FILE --pdf OUT.pdf [...], --print-compare FILE2 FILE1
// --pdf OUT.pdf [...], --diff FILE2 FILE1 [...], --help, --version.
CommandLine ParseCommandLine(const std::vector<std::string> &args);
// A path taken from where the command was given (the editor never changes directory).
std::string AbsolutePath(const std::string &path);
std::string CommandLineHelp();

struct AppState {
    std::string HomeDir;
    std::string HelpFile;
    std::string MacroDir;
    std::string TempDir;
    std::string PendingOpenPath;
    bool PendingOpenViewOnly = false; // PendingOpenPath opens view-only (a later start's V)
    bool OpenViewOnly = false;        // the open file was asked for view-only
    std::string DisplayTitle;         // title of the open file shown in the status line
    WindowId MainWindow = 0;
    bool MouseTimerSlow = false, MouseTimerFast = false;
    unsigned char SettingsImage[2224] = {};
    // The work directory was made for this process alone (the usual name was taken).
    bool RemoveWorkDirAtExit = false;
    // The usual work directory, when another user or a link holds its name.
    std::string UsualWorkDirTaken;
    // A file handed over by a later start, read from the hand-off file and waiting until
    // no command, dialog or message box of ours is running.
    std::string HandedOverPath;
    bool HandedOverViewOnly = false;
    bool Ending = false; // Exit asks about unsaved changes: files handed over are not taken
    int BusyDepth = 0;
    int StartExitCode = 0; // the exit code of a start that ended during start-up
    // A key deleted the marked block: the undo step stays open for the character of that
    // key, which replaces the block in the same step.
    bool BlockReplaceStep = false;
    // The facts the menu items were last brought up to date with (MenuFacts' bits); -1 when
    // the menu may differ from them (a new window).
    int MenuFactsShown = -1;
};

namespace app_detail {
struct Owner;
}
template <> AppState OwnedState<AppState, app_detail::Owner>::state_;
// Read-only outside app: only its own sources write it (MutableApp, app/app_internal.h).
inline constexpr const AppState &App = OwnedState<AppState, app_detail::Owner>::State;

void ResetAppState();

// Marks the core busy while it lives; a file handed over meanwhile is opened when the
// outermost one ends.
class BusyScope {
  public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};

// Reads the hand-off file that a later start left in HomeDir; true when it held a path.
bool ReadHandoffFile(std::string *path, bool *viewOnly);
// SIGTERM or SIGHUP: the editor ends at once, asking nothing. Unsaved changes go into the
// journal, and the work files stay for the next start to offer them as after a crash;
// without any, the work files go. Returns the exit code the process ends with.
int EndOnSignal(int signal);

// Runs the editor; returns the process exit code.
int VantorMain(const std::vector<std::string> &args);
// The start-up before the message loop, on the platform already set: 1 when the editor now
// runs, 0 when this process is done (handed over, compared, or could not start).
int StartEditor(const std::vector<std::string> &args);
// Puts every subsystem's state back to its state at process start (tests).
void ResetAllState();

void InitWorkDirectories();
// A work directory of this user's alone (see app.cpp), or "" when none can be made.
std::string MakeWorkDirectory();
// The files of ended editors in this user's other work directories (the usual one, and the
// ones made beside it while its name was taken) move into Store.WorkDir, where the recovery
// offers them; a directory they leave empty goes.
void GatherEndedEditorsWorkFiles();
// Says once (a record in the home directory) that the usual work directory was taken.
void TellWorkDirectoryTakenOnce();
void LoadSettings();
// 0 when the settings file was written, -1 (errno set) when not; the old file is then kept.
int SaveSettings();
void DefaultSettings();
void RemoveWorkFiles();
std::string MakeInstanceTag();

} // namespace vantor

#include "app/file_commands.h"
#include "app/app_internal.h"

#include "app/app.h"
#include "app/block_commands.h"
#include "app/changed_file.h"
#include "app/main_window.h"
#include "app/status_line.h"
#include "app/store_messages.h"
#include "platform/platform.h"
#include "store/block_buffer.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/undo.h"
#include "view/view.h"

#include <algorithm>
#include <cctype>

namespace vantor {

template <> FileDialogState OwnedState<FileDialogState, app_detail::Owner>::state_{};

namespace {

// Loads Store.CurrentFile and sizes the scroll bar's range to its rows. The question
// about NUL bytes is asked once per file opened, not again when the store is rebuilt from
// the file after a save or a merge (a Cancel there would leave no file loaded).
void LoadFileShown(bool askAboutNulls = true) {
    LoadFileTellingUser(askAboutNulls);
    UpdateScrollRange();
}

constexpr int kMouseTimer = 1;

// The extension of the path's last component; false when it has no ".".
bool ExtensionOf(const std::string &path, std::string *extension) {
    std::string title = TitleOf(path);
    size_t dot = title.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    *extension = title.substr(dot + 1);
    return true;
}

// The extensions of NC programs the desktop entry's file type registers (Heidenhain: .h).
constexpr const char *kNcExtensions[] = {"nc",  "ngc", "tap",   "cnc", "mpf",
                                         "spf", "ptp", "gcode", "h"};

std::string Upper(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Lower(std::string text) {
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool IsNcExtension(const std::string &extension) {
    for (const char *nc : kNcExtensions)
        if (Lower(extension) == nc)
            return true;
    return false;
}

struct FixedFilter {
    std::string display, pattern, extension; // extension: lower case, empty for "*.*"
};

// "All NC programs" first, one entry for each NC extension, then the other listed types.
const std::vector<FixedFilter> &FixedFilters() {
    static const std::vector<FixedFilter> filters = [] {
        std::string all;
        for (const char *nc : kNcExtensions)
            all += (all.empty() ? "*." : " *.") + std::string(nc);
        std::vector<FixedFilter> list = {
            {"All NC programs", all, ""},
            {"NC Files   *.NC", "*.NC", "nc"},
            {"NGC Files  *.NGC", "*.NGC", "ngc"},
            {"TAP Files  *.TAP", "*.TAP", "tap"},
            {"CNC Files  *.CNC", "*.CNC", "cnc"},
            {"MPF Files  *.MPF", "*.MPF", "mpf"},
            {"SPF Files  *.SPF", "*.SPF", "spf"},
            {"PTP Files  *.PTP", "*.PTP", "ptp"},
            {"G-code Files  *.GCODE", "*.GCODE", "gcode"},
            {"Heidenhain Files  *.H", "*.H", "h"},
            {"NCI Files  *.NCI", "*.NCI", "nci"},
            {"Document Files  *.DOC", "*.DOC", "doc"},
            {"IGES Files *.IGS", "*.IGS", "igs"},
            {"Post Files *.PST", "*.PST", "pst"},
            {"All Files  *.*", "*.*", ""},
        };
        return list;
    }();
    return filters;
}

constexpr int kAllNcPrograms = 1;
int AllFilesIndex() { return static_cast<int>(FixedFilters().size()); }

// The index of a listed type (an NC program's extension gives "All NC programs"), or 0 when
// the extension is none of them.
int ListedTypeIndex(const std::string &extension) {
    if (IsNcExtension(extension))
        return kAllNcPrograms;
    if (extension == "*")
        return AllFilesIndex();
    const std::vector<FixedFilter> &filters = FixedFilters();
    for (size_t i = 0; i < filters.size(); ++i)
        if (!filters[i].extension.empty() && Upper(extension) == Upper(filters[i].extension))
            return static_cast<int>(i) + 1;
    return 0;
}

// The extension a typed name gets under each filter: the filter's own, spelt as the loaded
// file spells it when that is the one; under "All NC programs" the loaded file's when it is an
// NC program's, else "nc"; none under "All Files".
std::vector<std::string> FilterExtensions() {
    std::string current;
    bool hasExtension = Store.FileOpen && ExtensionOf(Store.CurrentFile, &current);
    std::vector<std::string> extensions;
    for (const FixedFilter &f : FixedFilters()) {
        std::string extension = f.extension;
        if (&f == &FixedFilters().front())
            extension = hasExtension && IsNcExtension(current) ? current : "nc";
        else if (hasExtension && Lower(current) == extension)
            extension = current;
        extensions.push_back(extension);
    }
    return extensions;
}

// Saves the loaded file once it is checked on disk: 0 saved, 1 nothing is left to save (the
// file was loaded again, or the edited rows went to another file), -1 not saved.
int SaveCheckingDisk(WindowId window) {
    switch (CheckFileOnDisk(window, true)) {
    case DiskAnswer::NothingToSave:
        return 1;
    case DiskAnswer::Stop:
        return -1;
    default:
        break;
    }
    CursorKind previous = BeginWaitCursor();
    Status saved = SaveFile(StatusLineProgress());
    EndWaitCursor(previous);
    ShowStoreMessage(NotSavedMessage(saved));
    return saved ? 0 : -1;
}

// Asks whether to save; true when the command may go on (the changes were saved or the
// user let them go), false on Cancel or when the save failed.
bool SettleUnsavedChanges() {
    if (!Store.Modified)
        return true;
    SetCaretVisible(false);
    int answer = AskSaveChanges();
    SetCaretVisible(true);
    if (answer == -1)
        return false;
    if (answer == 1 && SaveCheckingDisk(App.MainWindow) < 0)
        return false;
    ClearModified();
    return true;
}

FileDialogResult ShowFileDialog(const std::string &caption, bool save) {
    FileFilterState(1, std::string());
    FileDialogRequest request;
    request.save = save;
    request.caption = caption;
    for (const FixedFilter &f : FixedFilters())
        request.filters.emplace_back(f.display, f.pattern);
    request.filterExtensions = FilterExtensions();
    // Save As starts with the loaded file's name.
    if (save && Store.FileOpen)
        request.fileName = TitleOf(Store.CurrentFile);
    if (!FileDialogs.CustomFilterExtension.empty()) {
        request.customDisplay = "Custom *." + FileDialogs.CustomFilterExtension;
        request.customPattern = "*." + FileDialogs.CustomFilterExtension;
    }
    request.filterIndex = FileDialogs.FilterIndex;
    request.startDir = FileDialogs.DialogStartDir;
    request.defaultExtension = FileDialogs.DialogExtension;
    SetCaretVisible(false);
    FileDialogResult result = Plat().RunFileDialog(request);
    if (!result.chosen) {
        SetCaretVisible(true);
        return result;
    }
    if (result.title.empty())
        result.title = TitleOf(result.path);
    MutableFileDialogs.FilterIndex = FileFilterState(2, result.path);
    return result;
}

void ResetCaretAfterLoad(WindowId window) {
    ResetCaretForNewFile();
    ShowTextEncoding();
    PlaceCaret();
    UpdateMenuState(window);
    ClearBlock();
    ClearCutMarks();
    ClearCopyMarks();
}

void AfterLoadShown() {
    SetCaretVisible(true);
    SendToMain(WM_PAINT);
    if (Store.FileOpen) {
        ShowFileTitle();
        ShowModeMessage();
    }
}

// Loads CurrentFile afresh. When it could not be loaded (refused, or the user cancelled
// the NUL question) and another file was open before, that file is loaded back, so an
// Open that did not happen loses nothing.
void LoadReplacing(const std::string &previousFile, const std::string &previousTitle,
                   bool previousViewOnly) {
    CursorKind cursor = BeginWaitCursor();
    LoadFileShown();
    if (!Store.FileOpen && !previousFile.empty() && FileExists(previousFile)) {
        MutableApp.OpenViewOnly = previousViewOnly;
        ChooseCurrentFile(previousFile);
        MutableApp.DisplayTitle = previousTitle;
        FindCurrentFileDir();
        LoadFileShown(false);
    }
    if (!Store.FileOpen)
        MutableApp.DisplayTitle.clear();
    ClearModified();
    EndWaitCursor(cursor);
}

void ClampCaretToStore() {
    if (View.CurrentRow > Store.LastRow)
        MoveCaretTo(Store.LastRow,
                    std::max<RowIndex>(0, View.CaretScreenRow - (View.CurrentRow - Store.LastRow)));
}

} // namespace

void ResetFileDialogState() { MutableFileDialogs = FileDialogState(); }

int FileFilterState(int mode, const std::string &path) {
    FileDialogState &s = MutableFileDialogs;
    s.CustomFilterExtension.clear();
    std::string extension;
    switch (mode) {
    case 0: {
        s.StartupDir = DirectoryOf(path);
        if (!ExtensionOf(path, &extension))
            return 1;
        s.StartupExtension = extension;
        if (int index = ListedTypeIndex(extension)) {
            s.StartupExtension.clear();
            return index;
        }
        return 0;
    }
    case 1:
        if (HasText(s.StartupExtension) && !HasText(s.DialogExtension)) {
            s.CustomFilterExtension = s.StartupExtension;
            s.DialogExtension = s.StartupExtension.substr(0, 9);
            // Carried over once: after a dialog has chosen an NC file, the start-up file's
            // extension must not bring the custom entry back.
            s.StartupExtension.clear();
        } else if (HasText(s.DialogExtension)) {
            s.CustomFilterExtension = s.DialogExtension;
        }
        if (!HasText(s.DialogStartDir))
            s.DialogStartDir = s.StartupDir;
        return s.FilterIndex;
    case 2: {
        s.DialogExtension.clear();
        s.DialogStartDir = DirectoryOf(path);
        if (!ExtensionOf(path, &extension))
            return AllFilesIndex();
        s.DialogExtension = extension.substr(0, 9);
        if (int index = ListedTypeIndex(extension)) {
            s.DialogExtension.clear();
            return index;
        }
        return 0;
    }
    default:
        return s.FilterIndex;
    }
}

bool AskCreateFile(const std::string &path) {
    SetCaretVisible(false);
    int answer = Plat().MessageBox(path + " does not exist.\nDo you want to create it?",
                                   kProgramTitle, MB_YESNO | MB_ICONQUESTION);
    SetCaretVisible(true);
    return answer == IDYES;
}

FileDialogResult RunOpenFileDialog(const std::string &caption) {
    return ShowFileDialog(caption, false);
}

void OpenStartupFile(WindowId window) {
    MutableApp.DisplayTitle = TitleOf(Store.CurrentFile);
    MutableFileDialogs.FilterIndex = FileFilterState(0, Store.CurrentFile);
    FindCurrentFileDir();
    LoadFileShown();
    ClearModified();
    ResetCaretAfterLoad(window);
    AfterLoadShown();
}

void CommandOpen(WindowId window) {
    bool viewOnly = App.PendingOpenViewOnly;
    MutableApp.PendingOpenViewOnly = false;
    // A handed-over file that does not exist yet is offered for creation, as at start-up.
    if (HasText(App.PendingOpenPath) && !FileExists(App.PendingOpenPath) &&
        !AskCreateFile(App.PendingOpenPath)) {
        MutableApp.PendingOpenPath.clear();
        return;
    }
    if (!SettleUnsavedChanges()) {
        // The hand-over ends here too: a later Open must not take it up unasked.
        MutableApp.PendingOpenPath.clear();
        return;
    }
    std::string path, title;
    bool previousViewOnly = App.OpenViewOnly;
    if (HasText(App.PendingOpenPath)) {
        path = App.PendingOpenPath;
        title = TitleOf(path);
        MutableApp.PendingOpenPath.clear();
        MutableApp.OpenViewOnly = viewOnly;
        MutableFileDialogs.FilterIndex = FileFilterState(0, path);
        MutableFileDialogs.DialogStartDir = FileDialogs.StartupDir;
    } else {
        FileDialogResult chosen = ShowFileDialog("Open file ", false);
        if (!chosen.chosen) {
            AfterLoadShown();
            return;
        }
        path = chosen.path;
        title = chosen.title;
        MutableApp.OpenViewOnly = false;
    }
    std::string previousFile = Store.FileOpen ? Store.CurrentFile : std::string();
    std::string previousTitle = App.DisplayTitle;
    CloseStore();
    ClearView(window);
    ForgetMergeBackup(); // the question about the merged file was answered
    ChooseCurrentFile(path);
    MutableApp.DisplayTitle = title;
    FindCurrentFileDir();
    LoadReplacing(previousFile, previousTitle, previousViewOnly);
    ResetCaretAfterLoad(window);
    AfterLoadShown();
}

void CommandClose(WindowId window) {
    if (!SettleUnsavedChanges())
        return;
    CloseStore();
    ForgetMergeBackup();
    MutableApp.OpenViewOnly = false;
    ClearView(window);
    ChooseCurrentFile(std::string());
    MutableApp.DisplayTitle.clear();
    ShowFileTitle();
    ShowStatusMessage(7);
    MoveCaretToColumn(0);
    MoveCaretTo(0, 0);
    ClearBlock();
    ClearCutMarks();
    ClearCopyMarks();
    PlaceCaret();
    ShowCaretPosition();
    SetCaretVisible(true);
    SendToMain(WM_PAINT);
    UpdateMenuState(window);
}

void CommandSave(WindowId window) {
    if (Store.Modified && Store.FileOpen) {
        int saved = SaveCheckingDisk(window);
        CursorKind previous = BeginWaitCursor();
        if (saved == 0) {
            KeepUndoHistoryOverReload();
            CloseStore();
            LoadFileShown(false);
            ForgetCutRows();
            ClampCaretToStore();
        }
        EndWaitCursor(previous);
        ClearBlock();
        PlaceCaret();
        ShowCaretPosition();
        SendToMain(WM_PAINT);
    }
    UpdateMenuState(window);
}

void CommandSaveAs(WindowId window) {
    if (!Store.FileOpen)
        return;
    FileDialogResult chosen = ShowFileDialog("Save As ", true);
    if (!chosen.chosen)
        return;
    bool same = SameFile(chosen.path, Store.CurrentFile);
    DiskAnswer disk = CheckFileOnDisk(window, true);
    CursorKind previous = BeginWaitCursor();
    Status saved = disk != DiskAnswer::Save
                       ? Status::Failure(Status::Kind::Cancelled, chosen.path, "")
                   : same ? SaveFile(StatusLineProgress())
                          : SaveFileAs(chosen.path);
    ShowStoreMessage(NotSavedMessage(saved));
    if (saved) {
        KeepUndoHistoryOverReload();
        CloseStore();
        // The backup of a merge stands for the file left behind, not for the new one: a
        // later merge into the new file must keep a backup of its own.
        if (!same)
            ForgetMergeBackup();
        ChooseCurrentFile(chosen.path);
        MutableApp.DisplayTitle = chosen.title;
        FindCurrentFileDir();
        LoadFileShown(false);
        ClearModified();
        ForgetCutRows();
        ClampCaretToStore();
        if (Store.FileOpen) {
            ShowFileTitle();
            ShowModeMessage();
        }
    }
    EndWaitCursor(previous);
    SetCaretVisible(true);
    SendToMain(WM_PAINT);
    UpdateMenuState(window);
}

void CommandMerge(WindowId window) {
    if (!Store.FileOpen)
        return;
    SetCaretVisible(false);
    int answer = Plat().MessageBox(
        "The Merge function will save any pending changes and the merged file will be become a "
        "permanent part of this file.  Do you want to continue?",
        "Merge File", MB_YESNO | MB_ICONQUESTION);
    SetCaretVisible(true);
    if (answer != IDYES)
        return;
    FileDialogResult chosen = ShowFileDialog("Open file ", false);
    if (!chosen.chosen)
        return;
    int saved = Store.Modified ? SaveCheckingDisk(window) : 1;
    CursorKind previous = BeginWaitCursor();
    if (saved < 0) {
        EndWaitCursor(previous);
        SetCaretVisible(true);
        return;
    }
    if (saved == 0) {
        KeepUndoHistoryOverReload();
        CloseStore();
        LoadFileShown(false);
        ForgetCutRows();
    }
    ChooseMergeFile(chosen.path);
    if (SameFile(chosen.path, Store.CurrentFile)) {
        Plat().MessageBox("Cannot merge file with itself.", "Merge Error", MB_OK | MB_ICONSTOP);
        EndWaitCursor(previous);
        SetCaretVisible(true);
        return;
    }
    ShowStoreMessage(NotMergedMessage(MergeFile(View.CurrentRow)));
    KeepUndoHistoryOverReload(); // a merge that did not happen reloads the file as it is
    CloseStore();
    LoadFileShown(false);
    ForgetCutRows();
    ClampCaretToStore();
    ResetScrollBar(window);
    EndWaitCursor(previous);
    ClearBlock();
    PaintRows(window, View.CurrentRow, View.LastScreenRow, View.ScreenColumns, View.CaretScreenRow);
    ShowStatusMessage(7);
    SetCaretVisible(true);
}

void ReloadCurrentFile(WindowId window) {
    CursorKind cursor = BeginWaitCursor();
    CloseStore();
    LoadFileShown();
    ClearModified();
    ForgetCutRows();
    ClampCaretToStore();
    EndWaitCursor(cursor);
    ClearBlock();
    PlaceCaret();
    ShowCaretPosition();
    SendToMain(WM_PAINT);
    UpdateMenuState(window);
}

bool AskSaveAsPath(WindowId, std::string *path) {
    FileDialogResult chosen = ShowFileDialog("Save As ", true);
    SetCaretVisible(true);
    if (!chosen.chosen || SameFile(chosen.path, Store.CurrentFile))
        return false;
    *path = chosen.path;
    return true;
}

bool SaveEditedRowsWithDialog(WindowId window) {
    std::string path;
    if (!AskSaveAsPath(window, &path))
        return false;
    CursorKind cursor = BeginWaitCursor();
    Status saved = SaveEditedRowsAs(path);
    EndWaitCursor(cursor);
    ShowStoreMessage(NotSavedMessage(saved));
    return saved.ok();
}

LRESULT CloseSequence(WindowId window) {
    if (App.MouseTimerSlow || App.MouseTimerFast) {
        Plat().KillTimer(kMouseTimer);
        MutableApp.MouseTimerSlow = MutableApp.MouseTimerFast = false;
    }
    if (Store.Modified) {
        MutableApp.Ending = true;
        SetCaretVisible(false);
        int answer = AskSaveChanges();
        SetCaretVisible(true);
        // Cancelled, or a failed save (the user was told): the window stays with the changes.
        if (answer == -1 || (answer == 1 && SaveCheckingDisk(window) < 0)) {
            MutableApp.Ending = false;
            return 0;
        }
        if (answer != 1 && Store.MergeBackup.Set)
            ShowStoreMessage(NotRestoredMessage(RestoreMergeBackup()));
    }
    // From here the editor ends: a later start becomes an editor of its own.
    Plat().StopListeningForHandoffs();
    MutableApp.HandedOverPath.clear();
    CloseStore();
    RemoveWorkFiles();
    Plat().DestroyMainWindow();
    return 1;
}

} // namespace vantor

// The File menu commands, the file dialogs' state and the close sequence.
#pragma once

#include "base/owned_state.h"
#include "platform/platform.h"

#include <string>

namespace vantor {

struct FileDialogState {
    int FilterIndex = 1;
    std::string CustomFilterExtension; // the custom filter is "Custom *." + this; empty: none
    std::string StartupExtension;
    std::string DialogExtension;
    std::string StartupDir;
    std::string DialogStartDir;
};

namespace app_detail {
struct Owner;
}
template <> FileDialogState OwnedState<FileDialogState, app_detail::Owner>::state_;
// Read-only outside app: only its own sources write it (MutableFileDialogs, app/app_internal.h).
inline constexpr const FileDialogState &FileDialogs =
    OwnedState<FileDialogState, app_detail::Owner>::State;

void ResetFileDialogState();
int FileFilterState(int mode, const std::string &path);

void CommandOpen(WindowId window);
void CommandClose(WindowId window);
void CommandSave(WindowId window);
void CommandSaveAs(WindowId window);
void CommandMerge(WindowId window);
// The close message; returns 1 when the window was destroyed, 0 when the user cancelled.
LRESULT CloseSequence(WindowId window);
// Asks whether to create a file named on the command line that does not exist.
bool AskCreateFile(const std::string &path);
// Opens CurrentFile as start-up does (command line or hand-over).
void OpenStartupFile(WindowId window);
// Loads CurrentFile again as it is on disk; the changes in the editor are dropped.
void ReloadCurrentFile(WindowId window);
// Asks for a file name and writes the rows the user edited there; true when written.
bool SaveEditedRowsWithDialog(WindowId window);
// The Save As dialog for a file other than the loaded one; false when cancelled.
bool AskSaveAsPath(WindowId window, std::string *path);
// The open-file dialog with the dialogs' kept filter and directory (the caret hidden while it
// runs, shown again when it is cancelled).
FileDialogResult RunOpenFileDialog(const std::string &caption);

} // namespace vantor

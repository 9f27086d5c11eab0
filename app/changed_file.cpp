#include "app/changed_file.h"

#include "app/file_commands.h"
#include "platform/platform.h"
#include "store/journal.h"
#include "store/line_store.h"
#include "store/undo.h"
#include "view/view.h"

namespace vantor {

namespace {

constexpr const char *kCaption = "VidoVizi";
constexpr unsigned kAsk = MB_ICONEXCLAMATION | MB_SETFOREGROUND;

// Closing a message box gives the window the focus again, which must not ask again.
bool asking = false;
int dispatchDepth = 0;
bool focusCheckPending = false;

DiskAnswer Replaced(WindowId window) {
    int answer = Plat().MessageBox(Store.CurrentFile +
                                       " has been changed by another program. Reload it (your "
                                       "unsaved changes are lost) or keep your version?",
                                   kCaption, MB_RELOADKEEP | kAsk);
    if (answer == IDYES) {
        ReloadCurrentFile(window);
        return DiskAnswer::NothingToSave;
    }
    AcceptFileOnDisk(); // the next save writes the user's version over it, in one step
    return DiskAnswer::Save;
}

DiskAnswer Removed() {
    Plat().MessageBox(Store.CurrentFile +
                          " has been deleted or moved by another program. Your version stays "
                          "in the editor; the next save writes the file again.",
                      kCaption, MB_OK | kAsk);
    AcceptFileOnDisk();
    return DiskAnswer::Save;
}

// The loaded file itself was written: the rows the user did not edit are gone from the
// editor's reach, so the file is never saved from here (that would mix two versions).
DiskAnswer ChangedInPlace(WindowId window) {
    int answer = Plat().MessageBox(
        Store.CurrentFile +
            " has been changed by another program while it was open, so the rows you have not "
            "edited can no longer be read as you saw them, and your version cannot be saved "
            "over it. Reload it (your unsaved changes are lost), or save the rows you edited "
            "under another name?",
        kCaption, MB_RELOADSAVEAS | kAsk);
    if (answer == IDYES) {
        ReloadCurrentFile(window);
        return DiskAnswer::NothingToSave;
    }
    if (answer == IDNO && SaveEditedRowsWithDialog(window)) {
        ReloadCurrentFile(window);
        return DiskAnswer::NothingToSave;
    }
    return DiskAnswer::Stop;
}

} // namespace

DiskAnswer CheckFileOnDisk(WindowId window, bool beforeSave) {
    if (asking || !Store.FileOpen)
        return DiskAnswer::Save;
    DiskChange change = CheckLoadedFile();
    if (change == DiskChange::None)
        return DiskAnswer::Save;
    if (change == DiskChange::Removed && beforeSave) {
        AcceptFileOnDisk();
        return DiskAnswer::Save;
    }
    asking = true;
    SetCaretVisible(false);
    DiskAnswer answer = change == DiskChange::Replaced  ? Replaced(window)
                        : change == DiskChange::Removed ? Removed()
                                                        : ChangedInPlace(window);
    SetCaretVisible(true);
    asking = false;
    return answer;
}

void CheckFileOnFocus() { focusCheckPending = true; }

DispatchScope::DispatchScope() { ++dispatchDepth; }

DispatchScope::~DispatchScope() {
    if (--dispatchDepth > 0)
        return;
    NoteJournalActivity(); // an edit of this message reaches the journal at the next idle moment
    // A focus that comes while a file loads is checked after the load, against what it loaded.
    if (!focusCheckPending || Undo.Loading)
        return;
    focusCheckPending = false;
    CheckFileOnDisk(kMainWindow, false);
}

} // namespace vantor

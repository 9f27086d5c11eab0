#include "app/recovery.h"

#include "app/app.h"
#include "app/file_commands.h"
#include "app/main_window.h"
#include "app/status_line.h"
#include "platform/platform.h"
#include "store/line_store.h"
#include "store/paths.h"
#include "store/recovery.h"
#include "view/view.h"

#include <ctime>

namespace vantor {

namespace {

constexpr const char *kCaption = "VidoVizi";

std::string When(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32] = "an unknown time";
    if (seconds > 0 && ::localtime_r(&t, &local))
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

void Tell(const std::string &text) {
    Plat().MessageBox(text, kCaption, MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
}

// The file changed after the editor ended: the edits cannot go back into it, but the rows
// that were edited can be kept in another file. True when the work files are done with.
bool OfferTheEditedRows(WindowId window, const JournalRecord &r) {
    int answer = Plat().MessageBox(
        r.File + " is no longer the file the unsaved changes were made on (" + When(r.WrittenAt) +
            "): it was changed, replaced or deleted since, so they cannot be put back into it. "
            "Save the rows you had edited under another name?",
        kCaption, MB_YESNOLATER | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    std::string path;
    if (!AskSaveAsPath(window, &path))
        return false; // kept: the question comes again at the next start
    Status saved = SaveRecoveredRowsAs(r, path);
    if (saved)
        return true;
    Tell(path + " was not saved: " + saved.Reason +
         ". The unsaved changes are kept for the next start.");
    return false;
}

// Opens the edited file with the editor's rows in it; false when they stay for a later start.
bool Recover(WindowId window, const JournalRecord &r, bool putBack) {
    ChooseCurrentFile(r.File);
    OpenStartupFile(window);
    std::string problem;
    bool same = Store.FileOpen && IsTheEditedFile(r, putBack);
    Status recovered;
    if (!same) {
        problem = "the file changed while it was opened";
    } else if (recovered = RecoverEditedStore(r); recovered) {
        UpdateScrollRange();
        SendToMain(WM_PAINT);
        UpdateMenuState(window);
        WriteJournalNow(true); // the recovered rows are this editor's now
        return true;
    } else {
        problem = recovered.Reason;
    }
    Tell("The unsaved changes of " + r.File + " could not be recovered: " + problem +
         ". They are kept for the next start.");
    ReloadCurrentFile(window);
    return false;
}

} // namespace

bool OfferRecovery(WindowId window) {
    bool recovered = false;
    for (const JournalRecord &r : FindEndedEditors()) {
        bool putBack = PutBackInPlaceCopy(r);
        RemoveStrayTemporaryFiles(r);
        if (!r.FileLoaded || !r.Modified || SaveWentThrough(r)) {
            RemoveEndedEditorFiles(r.Tag); // nothing of it is unsaved
            continue;
        }
        if (recovered)
            continue; // one file at a time: the others wait for a later start
        int answer =
            Plat().MessageBox(r.File +
                                  " has unsaved changes from an editor that ended "
                                  "unexpectedly (" +
                                  When(r.WrittenAt) + "). Recover them?",
                              kCaption, MB_YESNOLATER | MB_ICONQUESTION | MB_SETFOREGROUND);
        bool done = answer == IDNO;
        if (answer == IDYES && !IsTheEditedFile(r, putBack))
            done = OfferTheEditedRows(window, r);
        else if (answer == IDYES)
            done = recovered = Recover(window, r, putBack);
        if (done)
            RemoveEndedEditorFiles(r.Tag);
    }
    return recovered;
}

} // namespace vantor

#include "app/store_messages.h"

#include "app/app.h"

#include "platform/platform.h"
#include "platform/status_line.h"

namespace vantor {

namespace {

constexpr unsigned kSaveErrorFlags = MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND;

bool NothingToTell(const Status &s) {
    return s.ok() || s.What == Status::Kind::NoFile || s.What == Status::Kind::Cancelled;
}

} // namespace

StoreMessage NotOpenedMessage(const Status &failed) {
    if (NothingToTell(failed))
        return {};
    return {failed.Path + " not opened" + (failed.Reason.empty() ? "" : ": " + failed.Reason),
            "Access Denied", MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL | MB_SETFOREGROUND};
}

StoreMessage LoadNoteMessage(const Status &note) {
    if (note.What == Status::Kind::ReadOnly)
        return {note.Path + " can be read but not written: it is opened view-only.",
                "Access Denied", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND};
    if (NothingToTell(note))
        return {};
    return {"The NULLs could not be stripped from " + note.Path + ": " + note.Reason +
                ". The file is unchanged.",
            "Save Error", kSaveErrorFlags};
}

StoreMessage NotSavedInRunMessage(const Status &failed) {
    if (NothingToTell(failed))
        return {};
    return {failed.Path + " was not saved: " + failed.Reason + ".", "Save Error", kSaveErrorFlags};
}

StoreMessage NotSavedMessage(const Status &failed) {
    StoreMessage m = NotSavedInRunMessage(failed);
    if (!m.Text.empty())
        m.Text += "\nYour changes are still in the editor.";
    return m;
}

StoreMessage WorkingCopyMessage(const Status &failed) {
    if (NothingToTell(failed))
        return {};
    return {"The working copy of " + failed.Path +
                " for the compare was not written: " + failed.Reason + ".",
            "Save Error", kSaveErrorFlags};
}

StoreMessage NotMergedMessage(const Status &failed) {
    if (NothingToTell(failed))
        return {};
    std::string text;
    if (failed.What == Status::Kind::Open)
        text = failed.Path + " not opened: " + failed.Reason;
    else if (failed.What == Status::Kind::Refused)
        text = failed.Path + " was not merged: " + failed.Reason + ".";
    else if (failed.Reason.find(kNotPutBackReason) != std::string::npos)
        text = failed.Path + " was not merged: " + failed.Reason + ".";
    else
        text = failed.Path + " was not merged: " + failed.Reason + ". The file is unchanged.";
    return {text, "Merge Error", MB_OK | MB_ICONSTOP};
}

StoreMessage NotRestoredMessage(const Status &failed) {
    if (NothingToTell(failed))
        return {};
    return {failed.Path + " could not be put back as it was before the merge: " + failed.Reason +
                ".",
            "Merge Error", MB_OK | MB_ICONSTOP};
}

StoreMessage NoticeMessage(const StoreNotice &notice) {
    const Status &s = notice.Problem;
    switch (notice.Subject) {
    case StoreNotice::About::WorkFile: {
        // A name still to be made (mkstemp's pattern) is a new file of the work directory.
        const std::string pattern = "XXXXXX";
        bool unmade = s.Path.size() > pattern.size() &&
                      s.Path.compare(s.Path.size() - pattern.size(), pattern.size(), pattern) == 0;
        std::string what = "The work file " + s.Path + " could not be written: ";
        if (unmade) {
            size_t slash = s.Path.rfind('/');
            what = "A new work file could not be made in the work directory " +
                   (slash == std::string::npos ? s.Path : s.Path.substr(0, slash)) + ": ";
        }
        return {what + s.Reason + ". Changes made now may not be kept.", "System Error",
                MB_OK | MB_ICONSTOP};
    }
    case StoreNotice::About::UndoHistory: {
        // A history found damaged has no errno: its reason says it all.
        std::string why = s.Error == 0 ? s.Reason
                                       : std::string("could not be ") +
                                             (s.What == Status::Kind::Read ? "read" : "written") +
                                             ": " + s.Reason;
        return {"The undo history " + s.Path + " " + why +
                    ". Undo is off until a file is opened again.",
                "System Error", MB_OK | MB_ICONSTOP};
    }
    case StoreNotice::About::HistoryRestore:
        return {"The rows as they were before the save could not be brought back: " + s.Reason +
                    ".",
                "System Error", MB_OK | MB_ICONSTOP};
    case StoreNotice::About::Journal:
        return {"The journal " + s.Path + " could not be written: " + s.Reason +
                    ". Unsaved changes made now may be lost if the editor ends unexpectedly.",
                "System Error", MB_OK | MB_ICONEXCLAMATION};
    }
    return {};
}

StoreMessage WorkDirectoryTakenMessage(const std::string &usual, const std::string &used) {
    return {"The work folder " + usual +
                " belongs to another user or is a link, so this editor keeps its work files in " +
                used +
                " instead; unsaved changes are still recovered after a crash. Ask the "
                "machine's administrator to remove " +
                usual + ". This is said once.",
            "Work Folder", MB_OK | MB_ICONEXCLAMATION};
}

void ShowStoreMessage(const StoreMessage &message) {
    if (!message.Text.empty())
        Plat().MessageBox(message.Text, message.Caption, message.Flags);
}

void ShowStoreNotice(const StoreNotice &notice) { ShowStoreMessage(NoticeMessage(notice)); }

Progress StatusLineProgress() {
    Progress p;
    p.Phase = [](void *, ProgressPhase phase) { ShowStatusMessage(static_cast<int>(phase)); };
    p.Row = [](void *, std::int32_t row) { ShowProgressRow(row); };
    return p;
}

Status LoadFileTellingUser(bool askAboutNulls) {
    LoadOptions options;
    if (askAboutNulls)
        // Stripping rewrites the file on disk at once: Enter opens it as it is (No).
        options.AskAboutNulls = [](const std::string &path) {
            int answer = Plat().MessageBox(
                path + " has NULLs. Do you wish to strip them? ", "VidoVizi",
                MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2 | MB_SETFOREGROUND);
            return answer == IDCANCEL ? NulAnswer::Cancel
                   : answer == IDYES  ? NulAnswer::Strip
                                      : NulAnswer::Keep;
        };
    options.Note = [](const Status &note) { ShowStoreMessage(LoadNoteMessage(note)); };
    options.progress = StatusLineProgress();
    options.ViewOnly = App.OpenViewOnly;
    Status loaded = LoadFile(options);
    ShowStoreMessage(NotOpenedMessage(loaded));
    return loaded;
}

int AskSaveChanges() {
    int answer = Plat().MessageBox("Save current changes? " + Store.CurrentFile, "VidoVizi",
                                   MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
    if (answer == IDYES)
        return 1;
    if (answer == IDCANCEL)
        return -1;
    return 0;
}

} // namespace vantor

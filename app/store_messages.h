// What the user is told of the store: the words, caption and kind of box for each status a
// store operation returns and for each notice it hands over, made in one place for the
// window and the command-line runs alike.
#pragma once

#include "store/line_store.h"

#include <string>

namespace vantor {

struct StoreMessage {
    std::string Text; // empty: nothing to tell
    std::string Caption;
    unsigned Flags = 0;
};

// A load that failed (Open); nothing for Cancelled.
StoreMessage NotOpenedMessage(const Status &failed);
// What a load met and went on past (LoadOptions::Note).
StoreMessage LoadNoteMessage(const Status &note);
// SaveFile, SaveFileAs and SaveEditedRowsAs; the changes are still in the editor's window,
// and the message says so.
StoreMessage NotSavedMessage(const Status &failed);
// The same for a command-line run, which has no window.
StoreMessage NotSavedInRunMessage(const Status &failed);
StoreMessage WorkingCopyMessage(const Status &failed);
StoreMessage NotMergedMessage(const Status &failed);
StoreMessage NotRestoredMessage(const Status &failed);
StoreMessage NoticeMessage(const StoreNotice &notice);

// The usual work directory `usual` is held by another user or a link: the work files go to
// `used`, and the user is told whom to ask.
StoreMessage WorkDirectoryTakenMessage(const std::string &usual, const std::string &used);

// Shows the message in a box; nothing when it is empty.
void ShowStoreMessage(const StoreMessage &message);
// The store's notice hook of the editor: each notice is shown when it happens.
void ShowStoreNotice(const StoreNotice &notice);
// The status line as a progress hook: the phase in the message field, the row reached in the
// row field.
Progress StatusLineProgress();
// The load as the editor does it: the NUL question in a box (when askAboutNulls), what the
// load met shown, progress on the status line. A failure is shown and returned.
Status LoadFileTellingUser(bool askAboutNulls = true);
// Yes: 1, No: 0, Cancel: -1.
int AskSaveChanges();

} // namespace vantor

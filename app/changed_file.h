// A loaded file that another program changed: asked about when the window gets the focus
// and before every save.
#pragma once

#include "platform/messages.h"

namespace vantor {

enum class DiskAnswer {
    Save,          // nothing changed, or the user keeps their version: a save may go on
    NothingToSave, // the file was loaded again, or the edited rows went to another file
    Stop,          // the user cancelled: no save
};

// beforeSave: a file deleted meanwhile is then simply written again, without a word.
DiskAnswer CheckFileOnDisk(WindowId window, bool beforeSave);

// The window got the focus: the file is checked once the message being handled is done (a
// focus that comes back while a command shows a message box must not reload under it).
void CheckFileOnFocus();
// Held by the window procedure around every message it handles: when the outermost one is
// done, the journal is told and the focus check runs.
struct DispatchScope {
    DispatchScope();
    ~DispatchScope();
    DispatchScope(const DispatchScope &) = delete;
    DispatchScope &operator=(const DispatchScope &) = delete;
};

} // namespace vantor

// Start-up: the unsaved changes of editors that ended unexpectedly are offered back.
#pragma once

#include "platform/messages.h"

namespace vantor {

// Asks about each ended editor with unsaved changes: Yes opens its file with the changes in
// place and marked modified, No deletes its work files, Later keeps them for the next start.
// Work files with nothing unsaved, and temporary files of an unfinished save, are deleted.
// True when a file was recovered and is open.
bool OfferRecovery(WindowId window);

} // namespace vantor

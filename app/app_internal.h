// What the shell's files share and nothing outside app/ sees.
#pragma once

#include "app/app.h"
#include "app/file_commands.h"

namespace vantor {

// The file dialogs' state as its own sources write it; FileDialogs is the same object, read-only.
extern FileDialogState MutableFileDialogs;

// The shell's state as its own sources write it; App is the same object, read-only.
extern AppState MutableApp;

} // namespace vantor

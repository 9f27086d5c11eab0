// The Edit menu's Undo and Redo.
#pragma once

#include "platform/messages.h"

namespace vantor {

// Each takes back (or does again) one step of the undo history and puts the caret on the
// first row the step changed, scrolled into view.
void CommandUndo(WindowId window);
void CommandRedo(WindowId window);

} // namespace vantor

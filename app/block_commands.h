// The Edit menu's block commands: Cut, Copy, Paste, Delete and Backspace.
#pragma once

#include "platform/messages.h"

namespace vantor {

void CommandCut(WindowId window);
void CommandCopy(WindowId window);
void CommandPaste(WindowId window);
void CommandDelete(WindowId window);
void CommandBackspace(WindowId window);
// Whether Cut or Copy left something to paste.
bool BlockBufferHasMarks();
// Forgets cut or copied rows: their index entries point into a file that was reloaded.
void ForgetCutRows();

} // namespace vantor

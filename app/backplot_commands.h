// View > Backplot and the pane's wiring into the main window: its files and settings, the
// after-message hook, its timers, and File > Print while it has the keyboard.
#pragma once

#include "platform/platform.h"

namespace vantor {

void CommandBackplot(WindowId window);
// After each outermost message of the main window.
void BackplotAfterMainMessage();
// True when the timer was the pane's.
bool BackplotMainTimer(WPARAM id);
// File > Print while the pane has the keyboard prints the picture; true when it did so.
bool PrintBackplotInstead();

} // namespace vantor

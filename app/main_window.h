// The main window procedure and its menu state.
#pragma once

#include "platform/messages.h"

namespace vantor {

LRESULT MainWndProc(WindowId window, unsigned message, WPARAM wParam, LPARAM lParam);
// Synchronous message to the main window.
LRESULT SendToMain(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
void SendCommand(int commandId);
void UpdateMenuState(WindowId window);
void SetMouseTimer(bool slow);

} // namespace vantor

// The main window procedure and its menu state.
#pragma once

#include "platform/platform.h"

namespace vantor {

LRESULT MainWndProc(WindowId window, unsigned message, WPARAM wParam, LPARAM lParam);
void SendCommand(int commandId);
// Whether a row of the command table runs this command id.
bool HandlesCommand(int id);
void UpdateMenuState(WindowId window);
// Undo and Redo are enabled while there is something to undo or redo.
void UpdateUndoMenuItems();
void SetMouseTimer(bool slow);
// The main window's timer that carries out a close asked for while a file loads.
constexpr int kCloseTimer = 2;

} // namespace vantor

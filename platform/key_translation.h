// Turns one key press into the messages of the main window, the same on both platforms:
// an accelerator becomes WM_COMMAND and nothing else; otherwise WM_KEYDOWN, then WM_CHAR when
// the key makes a character (printable text, Enter 13, Ctrl+Enter 10, Tab 9, Esc 27,
// Ctrl+letter 1..26).
#pragma once

#include "platform/platform.h"

namespace vantor {

// The character a key press makes, or 0. `text` is the printable character the keyboard
// layout gives for the key, a Unicode code point (0 when none).
int CharacterForKey(int virtualKey, bool shift, bool ctrl, char32_t text);

// Delivers the key press to proc. The key-up follows separately (DeliverKeyUp).
void DeliverKeyPress(WindowProc proc, int virtualKey, bool shift, bool ctrl, char32_t text,
                     int repeat = 1);
void DeliverKeyUp(WindowProc proc, int virtualKey);
// A key pressed in the side pane: an accelerator is the main window's command, any other key
// the pane's WM_KEYDOWN.
void DeliverPaneKeyPress(WindowProc main, PaneProc pane, int virtualKey, bool shift, bool ctrl);

} // namespace vantor

#include "platform/key_translation.h"

namespace vantor {

int CharacterForKey(int virtualKey, bool shift, bool ctrl, char32_t text) {
    (void)shift;
    if (virtualKey == VK_RETURN)
        return ctrl ? 10 : 13;
    if (virtualKey == VK_TAB)
        return ctrl ? 0 : 9;
    if (virtualKey == VK_ESCAPE)
        return 27;
    if (virtualKey == VK_BACK)
        return 8;
    if (ctrl) {
        if (virtualKey >= 'A' && virtualKey <= 'Z')
            return virtualKey - 'A' + 1;
        return 0;
    }
    return text >= 32 && text <= 0x10FFFF ? static_cast<int>(text) : 0;
}

void DeliverKeyPress(WindowProc proc, int virtualKey, bool shift, bool ctrl, char32_t text,
                     int repeat) {
    if (int command = MatchAccelerator(virtualKey, ctrl, shift)) {
        // The accelerator of a greyed menu item takes the key and does nothing.
        if (!HasMenuItem(command) || Plat().IsMenuItemEnabled(command))
            proc(kMainWindow, WM_COMMAND, static_cast<WPARAM>(command), 0);
        return;
    }
    proc(kMainWindow, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), repeat);
    if (int ch = CharacterForKey(virtualKey, shift, ctrl, text))
        proc(kMainWindow, WM_CHAR, static_cast<WPARAM>(ch), repeat);
}

void DeliverPaneKeyPress(WindowProc main, PaneProc pane, int virtualKey, bool shift, bool ctrl) {
    if (int command = MatchAccelerator(virtualKey, ctrl, shift)) {
        if (main && (!HasMenuItem(command) || Plat().IsMenuItemEnabled(command)))
            main(kMainWindow, WM_COMMAND, static_cast<WPARAM>(command), 0);
        return;
    }
    if (pane)
        pane(WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
}

void DeliverKeyUp(WindowProc proc, int virtualKey) {
    proc(kMainWindow, WM_KEYUP, static_cast<WPARAM>(virtualKey), 1);
}

} // namespace vantor

// The recording hook of the main window and the replay of a macro.
#include "macros/macros.h"
#include "macros/macros_internal.h"

#include "platform/platform.h"
#include "store/line_store.h"
#include "view/view.h"

#include <algorithm>

namespace vantor {

namespace {

void RecordMacroEvent(unsigned message, WPARAM wParam, LPARAM lParam) {
    int slot = std::clamp(Macros.MacroEventCount, 0, kMacroSlots - 1);
    MacroEvent &event = MutableMacros.MacroBuffer.Events[static_cast<size_t>(slot)];
    event.Message = message;
    event.WParam = static_cast<std::uint16_t>(wParam & 0xFFFF);
    event.WParamHigh = message == WM_CHAR ? static_cast<std::uint16_t>((wParam >> 16) & 0xFFFF) : 0;
    event.LParam = static_cast<std::uint32_t>(lParam);
    // A recording that outgrows the buffer goes on from its start; the earliest events are lost.
    MutableMacros.MacroEventCount = slot + 1 == kMacroSlots ? 0 : slot + 1;
}

} // namespace

bool IsMacroInput(unsigned message) {
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR ||
           message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
}

MacroInputScope::MacroInputScope(unsigned message, WPARAM wParam, LPARAM lParam)
    : input_(IsMacroInput(message)) {
    if (!input_)
        return;
    if (Macros.InputDepth == 0 && Macros.MacroRecording && Store.FileOpen)
        RecordMacroEvent(message, wParam, lParam);
    ++MutableMacros.InputDepth;
}

MacroInputScope::~MacroInputScope() {
    if (input_)
        --MutableMacros.InputDepth;
}

void ReplayMacro() {
    int count = std::clamp(Macros.MacroEventCount, 0, kMaxMacroEvents);
    for (int i = 0; i < count; ++i) {
        const MacroEvent &event = Macros.MacroBuffer.Events[static_cast<size_t>(i)];
        // Only the messages a recording holds: a file may claim anything.
        if (!IsMacroInput(event.Message))
            continue;
        LPARAM lParam = static_cast<LPARAM>(event.LParam);
        // A recording holds one keystroke per character; a larger repeat count comes only from
        // a file made elsewhere, and 999 of them could keep one pass busy for hours.
        if (event.Message == WM_CHAR)
            lParam = (lParam & ~LPARAM{0xFFFF}) | 1;
        WPARAM wParam = event.WParam;
        if (event.Message == WM_CHAR)
            wParam |= static_cast<WPARAM>(event.WParamHigh) << 16;
        SendToMain(event.Message, wParam, lParam);
        // Backspace acted through the Delete key it sent itself; what follows it is skipped.
        if (event.Message == WM_CHAR && event.WParam == VK_BACK)
            ++i;
    }
    if (Store.PendingRow != -1) {
        WriteRowText(Store.PendingRow, PendingText());
        DropPendingRow();
    }
}

bool CaretPastLastRow() { return !Store.FileOpen || View.CurrentRow >= Store.LastRow; }

} // namespace vantor

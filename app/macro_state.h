// Macro recording state read by the main window and the menu state.
#pragma once

#include <cstdint>

namespace vantor {

struct MacroState {
    std::int32_t MacroRecording = 0;
    std::int32_t MacroCount = 0;
};

extern MacroState Macros;

} // namespace vantor

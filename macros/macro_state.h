// The macros' state: the macro list, the one macro buffer that recording writes and playing
// reads, and the recording flags read by the main window and the menu state.
#pragma once

#include "base/owned_state.h"
#include <array>
#include <cstdint>
#include <string>

namespace vantor {

constexpr int kMaxMacros = 50;       // entries of the macro list
constexpr int kMacroSlots = 1000;    // event slots of a macro buffer
constexpr int kMaxMacroEvents = 999; // the most events a macro file may claim
constexpr int kMacroNameField = 34;  // bytes of the name field, terminator included
constexpr int kMacroEventBytes = 12;
constexpr int kMacroHeaderBytes = 36; // name field and event count
constexpr int kMacroFileBytes = kMacroHeaderBytes + kMacroSlots * kMacroEventBytes; // 12036

// One message that reached the main window: key down, key up, character, left button down
// or up, with the low 16 bits of wParam (for a character all 32: a code point may pass
// U+FFFF) and the 32 bits of lParam.
struct MacroEvent {
    std::uint32_t Message = 0;
    std::uint16_t WParam = 0;
    std::uint16_t WParamHigh = 0; // a character's bits 16-31; 0 for the other messages
    std::uint32_t LParam = 0;
};

struct MacroBufferImage {
    char Name[kMacroNameField] = {};
    std::uint16_t EventCount = 0;
    std::array<MacroEvent, kMacroSlots> Events{};
};

struct MacroListEntry {
    std::string Name;     // at most 33 characters; empty when the file did not open
    std::string FileName; // "MACRO.001" ..., in MacroDir
};

struct MacroState {
    std::int32_t MacroRecording = 0;
    std::int32_t MacroCount = 0;
    // The next event's slot while recording; the number of events to replay while playing.
    std::int32_t MacroEventCount = 0;
    std::int32_t MacroCurrent = 0; // list index of the macro being recorded or last loaded
    std::int16_t PlayChoice = 2;   // how Play Macro ended: 2 Cancel, 102 continuous, 103 step
    std::array<MacroListEntry, kMaxMacros> MacroList;
    MacroBufferImage MacroBuffer;
    std::string MacroDir; // set at start-up; ends with "/"
    // Input messages being handled now: those the editor sends itself while it handles one
    // are not recorded again.
    int InputDepth = 0;
};

namespace macros_detail {
struct Owner;
}
template <> MacroState OwnedState<MacroState, macros_detail::Owner>::state_;
// Read-only outside macros: only its own sources write it (MutableMacros,
// macros/macros_internal.h).
inline constexpr const MacroState &Macros = OwnedState<MacroState, macros_detail::Owner>::State;

void ResetMacroState();

} // namespace vantor

// How a long operation tells its caller how far it has come: the phase it begins and the row
// it has reached. The caller decides what the user sees (the status line, a progress bar on a
// terminal, nothing); the operation never shows anything itself.
#pragma once

#include <cstdint>

namespace vantor {

// The phases of the long operations; each value is the status line's message code that
// shows the phase to the user.
enum class ProgressPhase {
    Ended = 7, // the operation is over: the message field is blanked
    Loading = 8,
    Renumbering = 9,
    Saving = 10,
    StrippingNumbers = 11,
    Scaling = 12,
    Shifting = 13,
    AbsoluteToIncremental = 14,
    IncrementalToAbsolute = 15,
};

struct Progress {
    void (*Phase)(void *context, ProgressPhase phase) = nullptr;
    void (*Row)(void *context, std::int32_t row) = nullptr; // 0-based row reached
    void *Context = nullptr;

    void ReportPhase(ProgressPhase phase) const {
        if (Phase)
            Phase(Context, phase);
    }
    void ReportRow(std::int32_t row) const {
        if (Row)
            Row(Context, row);
    }
};

} // namespace vantor

// Helpers of the macro tests: record and play through the real dialogs, and read a macro
// file's bytes back on their own, without the writer's structs.
#pragma once

#include "macros/macros.h"
#include "resources/macro_dialog_ids.h"
#include "tests/support/editor_fixture.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

// Starts recording under `name` through the Record Macro dialog.
inline void StartRecording(EditorSession &ed, const std::string &name) {
    ed.ui.ExpectDialog(IDD_RECORD_MACRO, [name](HeadlessDialog &d) {
        d.Type(IDC_MACRO_NAME, name);
        d.Click(IDC_RECORD);
    });
    ed.Command(IDM_RECORD_MACRO);
}

// Plays list entry `entry` through the step dialog, `steps` presses of Step, then Cancel.
inline void PlaySteps(EditorSession &ed, int entry, int steps) {
    ed.ui.ExpectDialog(IDD_PLAY_MACRO, [entry](HeadlessDialog &d) {
        if (entry != 0)
            d.SelectListItem(IDC_PLAY_LIST, entry);
        d.Click(IDC_STEP_THROUGH);
    });
    ed.ui.ExpectDialog(IDD_STEP_MACRO, [steps](HeadlessDialog &d) {
        for (int i = 0; i < steps; ++i)
            d.Click(IDC_STEP);
        d.Click(IDCANCEL);
    });
    ed.Command(IDM_PLAY_MACRO);
}

struct ContinuousRun {
    int ticks = 0;
    bool endedByItself = false; // ended by the caret, not by Stop
};

// Plays entry `entry` continuously for at most maxTicks ticks of the run dialog's timer;
// when it still runs then, `stop` ends it (Stop, or Esc when escape is set).
inline ContinuousRun PlayContinuously(EditorSession &ed, int entry, int maxTicks,
                                      bool escape = false) {
    ContinuousRun run;
    ed.ui.ExpectDialog(IDD_PLAY_MACRO, [entry](HeadlessDialog &d) {
        if (entry != 0)
            d.SelectListItem(IDC_PLAY_LIST, entry);
        d.Click(IDC_RUN_CONTINUOUSLY);
    });
    ed.ui.ExpectDialog(IDD_RUN_MACRO, [&run, maxTicks, escape](HeadlessDialog &d) {
        run.ticks = d.RunTimer(1, maxTicks);
        run.endedByItself = d.Ended();
        if (!d.Ended()) {
            if (escape)
                d.PressEscape();
            else
                d.Click(IDCANCEL);
        }
    });
    ed.Command(IDM_PLAY_MACRO);
    return run;
}

inline std::string MacroPath(const EditorSession &ed, const std::string &fileName) {
    return ed.home + "/MACROS/" + fileName;
}

// Little-endian fields of a file image, read here on their own.
inline std::uint32_t LeU32(const std::string &b, size_t at) {
    auto u = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])); };
    return u(at) | u(at + 1) << 8 | u(at + 2) << 16 | u(at + 3) << 24;
}
inline std::uint16_t LeU16(const std::string &b, size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

struct FileEvent {
    std::uint32_t message;
    std::uint16_t wParam;
    std::uint16_t high; // a character's bits 16-31, else 0
    std::uint32_t lParam;
    bool operator==(const FileEvent &) const = default;
};

// The events a macro file claims, from offset 36 on, 12 bytes each.
inline std::vector<FileEvent> FileEvents(const std::string &bytes) {
    std::vector<FileEvent> events;
    int count = LeU16(bytes, 34);
    for (int i = 0; i < count; ++i) {
        size_t at = 36 + static_cast<size_t>(i) * 12;
        events.push_back(
            {LeU32(bytes, at), LeU16(bytes, at + 4), LeU16(bytes, at + 6), LeU32(bytes, at + 8)});
    }
    return events;
}

// Bytes of a macro file: the name field, the count, then events as {message, wParam, lParam}.
inline std::string MacroFileImage(const std::string &name, std::uint16_t count,
                                  const std::vector<FileEvent> &events, size_t size = 12036) {
    std::string b(std::max<size_t>(size, 36 + events.size() * 12), '\0');
    b.replace(0, std::min<size_t>(name.size(), 34), name.substr(0, 34));
    b[34] = static_cast<char>(count & 0xFF);
    b[35] = static_cast<char>(count >> 8);
    for (size_t i = 0; i < events.size(); ++i) {
        size_t at = 36 + i * 12;
        auto put = [&](size_t off, std::uint32_t v, int n) {
            for (int k = 0; k < n; ++k)
                b[at + off + static_cast<size_t>(k)] = static_cast<char>(v >> (8 * k));
        };
        put(0, events[i].message, 4);
        put(4, events[i].wParam, 2);
        put(6, events[i].high, 2);
        put(8, events[i].lParam, 4);
    }
    b.resize(size);
    return b;
}

} // namespace vantor

// The Set Colors dialog (1100): pick a palette colour and the Include Numbers flag for each
// entry of the colour table. Changes go straight into ColorTable, so they show on the screen
// after Cancel too, until the table is next loaded.
#pragma once

#include "base/owned_state.h"
#include "platform/platform.h"

namespace vantor {

struct ColorDialogState {
    int SelectedEntry = 0; // 0 to 27, the entry the swatches and the check box change
};

namespace colors_detail {
struct Owner;
}
template <> ColorDialogState OwnedState<ColorDialogState, colors_detail::Owner>::state_;
// Read-only outside colors: only its own sources write it (MutableColorDialog,
// colors/colors_internal.h).
inline constexpr const ColorDialogState &ColorDialog =
    OwnedState<ColorDialogState, colors_detail::Owner>::State;

void ResetColorDialogState();

// Writes the colour table into the settings file: 0 when it was written, -1 (errno set) when not.
using SaveSettingsFunction = int (*)();

// Runs the dialog; OK saves with saveSettings (and says so when that fails). Returns the
// dialog's end code (IDOK, IDCANCEL), 0 when it could not be shown.
int RunColorDialog(SaveSettingsFunction saveSettings);

} // namespace vantor

// What the colour files share and nothing outside colors/ sees.
#pragma once

#include "colors/color_dialog.h"
#include "colors/color_table.h"

namespace vantor {

// The one friend of the folder's state: its sources write it as MutableColorDialog and
// MutableColorTable; every other folder reads it read-only as ColorDialog and ColorTable.
namespace colors_detail {
struct Owner {
    static constexpr ColorDialogState &ColorDialog = OwnedState<ColorDialogState, Owner>::state_;
    static constexpr ColorRecord (&ColorTable)[kColorRecords] =
        OwnedState<ColorRecord[kColorRecords], Owner>::state_;
};
} // namespace colors_detail
inline constexpr ColorDialogState &MutableColorDialog = colors_detail::Owner::ColorDialog;
inline constexpr ColorRecord (&MutableColorTable)[kColorRecords] = colors_detail::Owner::ColorTable;

} // namespace vantor

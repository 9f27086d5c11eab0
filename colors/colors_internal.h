// What the colour files share and nothing outside colors/ sees.
#pragma once

#include "colors/color_dialog.h"

namespace vantor {

// The Set Colors dialog's state as its own sources write it; ColorDialog is the same object,
// read-only.
extern ColorDialogState MutableColorDialog;

} // namespace vantor

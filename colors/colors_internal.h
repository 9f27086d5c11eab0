// What the colour files share and nothing outside colors/ sees.
#pragma once

#include "colors/color_dialog.h"
#include "colors/color_table.h"

namespace vantor {

// The Set Colors dialog's state as its own sources write it; ColorDialog is the same object,
// read-only.
extern ColorDialogState MutableColorDialog;
// The colour table as its own sources write it; ColorTable is the same array, read-only.
extern ColorRecord MutableColorTable[kColorRecords];

} // namespace vantor

// What the compare dialogs' files share and nothing outside compare/ui/ sees.
#pragma once

#include "compare/ui/compare_dialogs.h"

namespace vantor {

// The compare dialogs's state as its own sources write it; CompareUi is the same object, read-only.
extern CompareUiState MutableCompareUi;

} // namespace vantor

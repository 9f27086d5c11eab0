// What the macro files share and nothing outside macros/ sees.
#pragma once

#include "macros/macro_state.h"

namespace vantor {

// The macros's state as its own sources write it; Macros is the same object, read-only.
extern MacroState MutableMacros;

} // namespace vantor

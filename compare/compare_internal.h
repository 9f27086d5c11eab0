// What the compare engine's files share and nothing outside compare/ sees.
#pragma once

#include "compare/compare_engine.h"

namespace vantor {

// The compare engine's state as its own sources write it; Compare is the same object, read-only.
extern CompareState MutableCompare;

} // namespace vantor

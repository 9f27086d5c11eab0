// What the compare engine's files share and nothing outside compare/ sees.
#pragma once

#include "compare/compare_engine.h"

namespace vantor {

// The one friend of the folder's state: its sources write it as MutableCompare; every other
// folder reads it read-only as Compare.
namespace compare_detail {
struct Owner {
    static constexpr CompareState &Compare = OwnedState<CompareState, Owner>::state_;
};
} // namespace compare_detail
inline constexpr CompareState &MutableCompare = compare_detail::Owner::Compare;

} // namespace vantor

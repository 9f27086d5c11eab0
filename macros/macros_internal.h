// What the macro files share and nothing outside macros/ sees.
#pragma once

#include "macros/macro_state.h"

namespace vantor {

// The one friend of the folder's state: its sources write it as MutableMacros; every other
// folder reads it read-only as Macros.
namespace macros_detail {
struct Owner {
    static constexpr MacroState &Macros = OwnedState<MacroState, Owner>::state_;
};
} // namespace macros_detail
inline constexpr MacroState &MutableMacros = macros_detail::Owner::Macros;

} // namespace vantor

// What the compare dialogs' files share and nothing outside compare/ui/ sees.
#pragma once

#include "compare/ui/compare_dialogs.h"

namespace vantor {

// The one friend of the folder's state: its sources write it as MutableCompareUi; every other
// folder reads it read-only as CompareUi.
namespace compare_ui_detail {
struct Owner {
    static constexpr CompareUiState &CompareUi = OwnedState<CompareUiState, Owner>::state_;
};
} // namespace compare_ui_detail
inline constexpr CompareUiState &MutableCompareUi = compare_ui_detail::Owner::CompareUi;

} // namespace vantor

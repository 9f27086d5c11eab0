// The NC word grammar shared by painting, the NC utilities and search, and the one value
// rewrite pass behind Shift, Scale and the absolute/incremental conversions.
// Layer: uses store/, platform/ and resources/; the caller gives the rows to work on.
#pragma once

#include "base/progress.h"
#include "resources/nc_dialog_ids.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vantor {

inline bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
inline bool IsAddressLetter(char c) { return c >= 'A' && c <= 'Z'; }

constexpr int kLetterSelectionSize = 30;

bool IsSelectedLetter(char c, const char *letterSelection);
// Whether the text holds, outside comments, a selected upper-case letter other than N.
bool RowHasSelectedWord(std::string_view text, const char *letterSelection);
// The same of a stored row, read whole however long it is.
bool StoredRowHasSelectedWord(std::int32_t row, const char *letterSelection);

// The rows an NC utility works on (the view gives the marked rows, or every row but the
// final one).
struct RowRange {
    std::int32_t first = 0;
    std::int32_t end = 0; // one past the last row
};

} // namespace vantor

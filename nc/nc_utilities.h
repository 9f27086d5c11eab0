// The passes of the NC utilities over a range of rows: renumber and strip line numbers (the
// value rewrite behind shift, scale and the conversions is in nc_grammar.h). Each returns
// the number of rows left unchanged because they are, or would become, too long for a row,
// and tells `progress` the phase and the rows reached.
#pragma once

#include "nc/nc_grammar.h"

#include <cstdint>
#include <string>

namespace vantor {

// The increment is held in 32 bits, so every increment the dialog admits (up to 99999) is
// used as typed. A number that would pass 2147483647 goes back to start, as at the limit.
int RenumberRows(const RowRange &range, std::int32_t increment, std::int32_t start, bool numberAll,
                 std::int32_t limit, std::int16_t digits, const Progress &progress = {});
int StripLineNumbers(const RowRange &range, const Progress &progress = {});
// What the user is told when an NC utility left `count` rows unchanged because they are,
// or would become, too long for a row.
std::string RowsTooLongText(int count);

} // namespace vantor

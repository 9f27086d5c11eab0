// The passes of the NC utilities over a range of rows: renumber and strip line numbers (the
// value rewrite behind shift, scale and the conversions is in nc_grammar.h). Each returns
// the number of rows left unchanged because they are, or would become, too long for a row,
// and tells `progress` the phase and the rows reached.
#pragma once

#include "nc/nc_grammar.h"
#include "ncreader/dialect.h"

#include <cstdint>
#include <string>

namespace vantor {

// What renumber and strip did to the jump targets (GOTO n, IF[..]GOTOn, GOTOF/GOTOB/GOTOC n,
// M99 Pn, M97 Pn), for the summary.
struct JumpTargetReport {
    int followed = 0; // targets given the new number of the block they name
    int notFound = 0; // targets that name no block: left as they are
    int kept = 0;     // strip: numbers kept because a jump names them
};

// The increment is held in 32 bits, so every increment the dialog admits (up to 99999) is
// used as typed. A number that would pass 2147483647 goes back to start, as at the limit.
// Jump targets anywhere in the file follow the blocks of the range they name. Number all
// leaves tape marks, program numbers, o-word rows and rows without a word unnumbered.
int RenumberRows(const RowRange &range, std::int32_t increment, std::int32_t start, bool numberAll,
                 std::int32_t limit, std::int16_t digits, const Progress &progress = {},
                 Dialect dialect = kDefaultDialect, JumpTargetReport *report = nullptr);
// Keeps the numbers of the blocks a jump names.
int StripLineNumbers(const RowRange &range, const Progress &progress = {},
                     Dialect dialect = kDefaultDialect, JumpTargetReport *report = nullptr);
// The summary's words about the jump targets; empty when there were none.
std::string JumpTargetText(const JumpTargetReport &report);
// What the user is told when an NC utility left `count` rows unchanged because they are,
// or would become, too long for a row.
std::string RowsTooLongText(int count);

} // namespace vantor

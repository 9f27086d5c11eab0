// The NC Utils commands: renumber, strip, shift, scale, absolute/incremental.
#pragma once

#include <cstdint>
#include <string>

namespace vantor {

// The increment is held in 32 bits, so every increment the dialog admits (up to 99999) is
// used as typed. A number that would pass 2147483647 goes back to start, as at the limit.
void RenumberRows(std::int32_t increment, std::int32_t start, bool numberAll, std::int32_t limit,
                  std::int16_t digits);
void StripLineNumbers();

// Tells the user how many rows an NC utility left unchanged because they are, or would
// become, too long for a row; nothing when there were none.
void ReportRowsTooLong(int count);
std::string RowsTooLongText(int count);

// The command handlers (dialog or question, the pass, the messages).
void CommandRenumber();
void CommandStrip();
void CommandShift();
void CommandScale();
void CommandAbsToIncr();
void CommandIncrToAbs();

} // namespace vantor

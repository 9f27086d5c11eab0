// The NC Utils commands: renumber, strip, shift, scale, absolute/incremental.
#pragma once

#include <cstdint>

namespace vantor {

void RenumberRows(std::int32_t increment, std::int32_t start, bool numberAll, std::int32_t limit,
                  std::int16_t digits);
void StripLineNumbers();

// The command handlers (dialog or question, the pass, the messages).
void CommandRenumber();
void CommandStrip();
void CommandShift();
void CommandScale();
void CommandAbsToIncr();
void CommandIncrToAbs();

} // namespace vantor

// The NC Utils commands: the dialog or question, the pass over the marked rows or the whole
// file, and the messages after it.
#pragma once

namespace vantor {

void CommandRenumber();
void CommandStrip();
void CommandShift();
void CommandScale();
void CommandAbsToIncr();
void CommandIncrToAbs();

} // namespace vantor

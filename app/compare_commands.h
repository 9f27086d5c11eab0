// The Compare command (F6) and the compare start of the command line.
#pragma once

#include "platform/messages.h"

#include <string>

namespace vantor {

// Compares the edited program (its working copy when it has unsaved edits, so the file on
// disk is not touched) with a file the user chooses.
void CommandCompare(WindowId window);
// vantor C FILE2 FILE1: compares FILE1 with FILE2 as the Compare command would.
void RunCompareStart(WindowId window, const std::string &file1, const std::string &file2);

} // namespace vantor

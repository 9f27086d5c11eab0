// The compare without a window, for scripts and tests:
//   vantor --diff FILE2 FILE1 [--look-ahead N] [--ignore-spaces] [--differences-only]
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vantor {

// args: the words after "--diff". Writes the report (the lines of the report file, each
// ended by LF) to out; returns 0 when the files are identical, 1 when they differ, 2 with a
// message on err naming the file (or the usage) when they cannot be compared. The work files
// go to a private directory under $TMPDIR (or /tmp), removed before it returns.
int RunDiffCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err);

// The usage line for the command line's help.
const char *DiffCommandUsage();

} // namespace vantor

// The records written as a unified diff: "---" and "+++" headers naming the two files, then
// "@@" hunks with `context` lines of context around each run of changes, which patch applies
// to file 1 to give file 2 byte for byte.
#pragma once

#include <iosfwd>
#include <string>

namespace vantor {

constexpr int kDefaultContext = 3; // lines of context around each run of changes

// Writes the records of the last compare (both files still open) to out; nothing when no
// line differs. A pair of records kind 'S' whose bytes differ (in spaces, with Ignore Spaces,
// or in the line end of a last line) is written as a change. 0, or -1 when a file could not
// be read (FailedFile, FailedReason).
int WriteUnifiedDiff(const std::string &name1, const std::string &name2, int context,
                     std::ostream &out);

} // namespace vantor

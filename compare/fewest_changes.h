// The search of the fewest-changes method: the lines of the two files after their common
// start are reduced to 64-bit hashes in the hash file, and a minimal edit script is found over
// them in linear space (the middle snake, divided and conquered). The script is handed on as
// runs, in file order, to a sink that confirms every pair of unchanged lines on the bytes.
#pragma once

#include "compare/compare_engine.h"

#include <cstdint>
#include <string>

namespace vantor::fewest {

using LineCount = std::int64_t;

class ScriptSink {
  public:
    virtual ~ScriptSink() = default;
    virtual void Same(LineCount n) = 0;     // n lines of file 1 unchanged in file 2
    virtual void Deleted(LineCount n) = 0;  // n lines only file 1 has
    virtual void Inserted(LineCount n) = 0; // n lines only file 2 has
};

struct ScriptInput {
    int HandleA = -1, HandleB = -1;
    FilePosition FromA = 0, FromB = 0;   // the first line of each file still to compare
    std::int64_t LastA = -1, LastB = -1; // position of each file's last byte
    bool IgnoreSpaces = false;
    std::uint64_t HashMask = ~std::uint64_t{0};
    std::string PathA, PathB, HashFile; // for the messages
};

// Called now and then; true when the search is to stop.
using StopPoll = bool (*)();

// Hashes the lines from FromA and FromB into the hash file and hands the script to sink.
// false when the hash file could not be made, read or written (noted in Compare), or the
// search was stopped: the runs given so far are then a true start of the script.
bool FindScript(const ScriptInput &input, StopPoll poll, ScriptSink &sink);

} // namespace vantor::fewest

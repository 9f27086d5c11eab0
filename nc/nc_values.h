// The value passes of the NC utilities (shift, scale, absolute to incremental and back) on the
// reader of NC rows: only address words whose value is a literal number change, each by what
// it means in its block under the modal state, in exact decimals.
#pragma once

#include "nc/nc_grammar.h"
#include "ncreader/decimal.h"
#include "ncreader/dialect.h"

#include <string>

namespace vantor {

enum class ValuePassKind { Shift, Scale, AbsoluteToIncremental, IncrementalToAbsolute };

struct ValuePassOptions {
    ValuePassKind kind = ValuePassKind::Shift;
    Decimal amount;                // the offset of a shift, the factor of a scale
    int precision = kKeepDecimals; // or 0..kMaxPrecision decimals
    std::string letters;           // the ticked address letters, in upper case
    Dialect dialect = kDefaultDialect;
};

// What a pass did and what it left, for the summary the user is shown.
struct ValuePassSummary {
    int rowsChanged = 0;
    int wordsChanged = 0;
    int expressions = 0;   // values that are expressions
    int parameters = 0;    // values that are parameters
    int machine = 0;       // words of G53 machine moves, G10 and G92 settings and dwells
    int distances = 0;     // incremental distances and radii a shift leaves
    int tooLongValues = 0; // values of more digits than a decimal holds, or results
    int tooLongRows = 0;   // rows left because they are, or would become, too long
    int modeWords = 0;     // G90 and G91 written or turned
    bool refused = false;  // a dialect the value passes do not rewrite (Heidenhain)
};

// Runs the pass over range (the rows above it give the modal state and the positions the
// conversions start from). Rows that do not change are not written, and Modified is set only
// when a row changed.
ValuePassSummary RunWordValuePass(const RowRange &range, const ValuePassOptions &options,
                                  const Progress &progress = {});

// The summary's text: rows changed, values left and why.
std::string ValuePassSummaryText(const ValuePassSummary &summary);
// The message for a program the value passes and renumber refuse.
std::string RefusedDialectText(const std::string &program, Dialect dialect);

} // namespace vantor

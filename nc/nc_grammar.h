// The NC word grammar shared by painting, the NC utilities and search, and the one value
// rewrite pass behind Shift, Scale and the absolute/incremental conversions.
// Layer: uses store/, platform/ and resources/; the caller gives the rows to work on.
#pragma once

#include "base/progress.h"
#include "resources/nc_dialog_ids.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vantor {

inline bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
inline bool IsAddressLetter(char c) { return c >= 'A' && c <= 'Z'; }

constexpr int kLetterSelectionSize = 30;
// The longest number text after a selected letter that is read as its value.
constexpr int kMaxNumberChars = 20;
// Room FormatValue needs: the largest single-precision value with nine decimals.
constexpr int kFormatValueSize = 64;

bool IsSelectedLetter(char c, const char *letterSelection);
// Whether the text holds, outside comments, a selected upper-case letter other than N.
bool RowHasSelectedWord(std::string_view text, const char *letterSelection);
// The same of a stored row, read whole however long it is.
bool StoredRowHasSelectedWord(std::int32_t row, const char *letterSelection);
// Positions of c in the text (its first 255 characters), letters folded to upper case on both
// sides.
int FindCharPositions(std::string_view text, char c, unsigned char positions[255]);
// Writes value with precision (0..9) decimals, as "%.<precision>f" would in the C locale,
// into text (at least kFormatValueSize bytes); any other precision leaves text untouched.
void FormatValue(float value, char *text, int precision);
// Reads number text as a decimal reader does: optional sign, digits, optional point and
// digits; stops at the first character that does not fit; nothing readable gives 0.
// The reading never depends on the process locale.
double ReadDecimal(const char *text);

// The rows an NC utility works on (the view gives the marked rows, or every row but the
// final one).
struct RowRange {
    std::int32_t first = 0;
    std::int32_t end = 0; // one past the last row
};

// Computes a word's new value from its letter and the value read.
using ValueTransform = std::function<float(char letter, double value)>;

// Returns the number of rows left unchanged because the result would not fit a row. The
// rows reached are told to `progress`.
int RewriteWordValues(const RowRange &range, const char *letterSelection,
                      const ValueTransform &transform, int precision,
                      const Progress &progress = {});

} // namespace vantor

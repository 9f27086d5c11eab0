// The NC word grammar shared by painting, the NC utilities and search, and the one value
// rewrite pass behind Shift, Scale and the absolute/incremental conversions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vantor {

inline bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}
inline bool IsAddressLetter(char c) { return c >= 'A' && c <= 'Z'; }

bool IsSelectedLetter(char c, const char* letterSelection);
bool RowHasSelectedWord(const char* letterSelection);
int FindCharPositions(char c, unsigned char positions[255]);
void FormatValue(float value, char* text, int precision);

// The row range of an NC utility: the marked rows, or every row but the final one.
struct RowRange {
    std::int32_t first = 0;
    std::int32_t end = 0; // one past the last row
};
RowRange UtilityRowRange();

// Computes a word's new value from its letter and the value read.
using ValueTransform = std::function<float(char letter, double value)>;

// Returns the number of rows left unchanged because the result would not fit a row.
int RewriteWordValues(const char* letterSelection, const ValueTransform& transform, int precision);

} // namespace vantor

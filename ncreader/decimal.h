// Exact decimal numbers for the values of NC words: what the value passes (shift, scale,
// absolute to incremental and back) read, compute and write. No binary floating point: a
// value is a sign, a magnitude below 10^18 and a power of ten, and every sum, difference and
// product is exact until the one rounding a rule below asks for.
//
// Reading. A literal is an optional sign `+`/`-`, digits, an optional point and digits, with
// at least one digit (`1.`, `.5`, `-0.5`, `+10`, `007.5`). Its spelling is kept: the `+`, the
// point, the digits before the point when they are padded with zeros (three in `007.5`, none
// in `.5`) and the decimals (the value's scale: `1.50` is 150 at scale 2). More than 18
// significant digits, or more than 18 digits before or after the point, is too long: the
// caller leaves the word as it is and counts it.
//
// Writing with no precision chosen (kKeepDecimals):
// - A rewritten word keeps as many decimals as it had, or more when the exact result needs
//   them. A shift or a scale adds at most kMaxAddedDecimals (4) to a word with fewer; beyond
//   that the result is rounded. The conversions are never rounded: a difference or sum of
//   two program positions needs no more decimals than the two have, and the two passes in
//   turn must give back the original values exactly.
// - A word written with a point keeps it (`X1.` shifted by 1 is `X2.`: on many controls `X2`
//   means 2 µm); a word without one gets one only when it needs decimals.
// - A `+` stays on a result that is not negative; the padding before the point stays (`.5`
//   without its zero, `007.5` with three digits at least); a zero is written without `-`.
// - What one word cannot show is the pass's to set in the spelling from what it knows of the
//   axis or the dialect: `plus` where every value is signed (a negative step read back has no
//   `+` to keep), `integerDigits` as the axis pads them (0 where values are written without
//   the zero before the point), `dropTrailingZeros` where an axis is written with the fewest
//   decimals (`X1.25` then `X2.5`: the step back from 1.25 is 1.25, kept as `2.50` unless
//   this is set), and with it `point` as the axis writes a whole number (`X2.` or `X2`).
//   With these, absolute → incremental → absolute gives back every value and spelling as
//   read. Without them every value still comes back, and every spelling of an axis written
//   with one count of decimals, unsigned, unpadded and with the zero before the point.
//
// Writing with a chosen precision (0..kMaxPrecision) is as the passes have always written:
// exactly that many decimals, a point only when there are some, always a digit before the
// point, no `+`, and `-` on a negative value that rounds to zero or on the product of a
// negative value and zero (`X-5` scaled by 0 is `X-0.00`); a sum of opposite values has none.
//
// Rounding, when a rule asks for it, is half to even: a result exactly halfway goes to the
// even last digit. The passes have always rounded a chosen precision that way (`X2.5` at 0
// decimals is `X2`), so one rule serves both; and it is unbiased, so the rounded steps of an
// incremental pattern with many halfway values do not all drift one way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantor {

// Significant digits of a value, and the most digits before or after the point.
constexpr int kMaxDecimalDigits = 18;
// The precision argument when none is chosen: the spelling rules above.
constexpr int kKeepDecimals = -1;
// The most decimals a shift or scale adds to a word with fewer.
constexpr int kMaxAddedDecimals = 4;
constexpr int kMaxPrecision = 9;
// Room FormatDecimal needs, its final NUL included.
constexpr int kDecimalTextSize = 2 * kMaxDecimalDigits + 4;

// A value: magnitude / 10^scale, with its sign. Equality is of the value (1.5 == 1.50, and
// -0 == 0); the sign of a zero matters only to the writing with a chosen precision.
struct Decimal {
    std::uint64_t magnitude = 0; // below 10^kMaxDecimalDigits
    std::uint8_t scale = 0;      // 0..kMaxDecimalDigits
    bool negative = false;

    friend bool operator==(const Decimal &a, const Decimal &b);
};

// -1, 0 or 1 as a is below, equal to or above b.
int CompareDecimals(const Decimal &a, const Decimal &b);
// Decimals without the trailing zeros: 2 for 1.250, 0 for 3.000.
int SignificantDecimals(const Decimal &value);

// Exact results, at the larger scale of the two for a sum or difference and the sum of the
// scales for a product (less trailing zeros when that is more than fits); none when the
// result has more than kMaxDecimalDigits digits.
std::optional<Decimal> AddDecimals(const Decimal &a, const Decimal &b);
std::optional<Decimal> SubtractDecimals(const Decimal &a, const Decimal &b);
std::optional<Decimal> MultiplyDecimals(const Decimal &a, const Decimal &b);
// The value with at most `decimals` decimals (0..kMaxDecimalDigits), half to even; a value
// with fewer is returned as it is.
Decimal RoundDecimal(const Decimal &value, int decimals);

struct DecimalSpelling {
    bool plus = false;  // a value that is not negative is written with `+`
    bool point = false; // written with a decimal point even when it has no decimals
    // Digits written before the point at least, zeros in front (3 for `007.5`): 0 leaves out
    // the zero of a value below 1.
    std::uint8_t integerDigits = 1;
    // Written with the fewest decimals the value needs (never set by reading).
    bool dropTrailingZeros = false;
};

// A literal number: its value (its scale is the number of decimals written) and spelling.
struct DecimalLiteral {
    Decimal value;
    DecimalSpelling spelling;
};

enum class DecimalRead { Ok, NotANumber, TooLong };

// Reads text whole as one literal.
DecimalRead ParseDecimal(std::string_view text, DecimalLiteral &literal);
// The length of the longest literal at the start of text; 0 when there is none.
std::size_t DecimalLiteralLength(std::string_view text);

// The rewritten words, spelled by the rules above for precision (kKeepDecimals or
// 0..kMaxPrecision); none when the result is too long, and the word is left as it is.
// Shift: word + offset.
std::optional<DecimalLiteral> ShiftedDecimal(const DecimalLiteral &word, const Decimal &offset,
                                             int precision);
// Scale: word × factor.
std::optional<DecimalLiteral> ScaledDecimal(const DecimalLiteral &word, const Decimal &factor,
                                            int precision);
// Absolute to incremental: the step from `from` (the position the rows before reach) to the
// position the word names, spelled as the word.
std::optional<DecimalLiteral> IncrementalDecimal(const DecimalLiteral &position,
                                                 const Decimal &from, int precision);
// Incremental to absolute: `from` + the step the word names, spelled as the word.
std::optional<DecimalLiteral> AbsoluteDecimal(const DecimalLiteral &step, const Decimal &from,
                                              int precision);

// Writes the literal into out (kDecimalTextSize bytes at least) with a final NUL; returns its
// length. Its decimals are the value's scale.
int FormatDecimal(const DecimalLiteral &literal, char *out);

} // namespace vantor

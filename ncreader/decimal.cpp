#include "ncreader/decimal.h"

#include <algorithm>

namespace vantor {

namespace {

using Wide = unsigned __int128;

// 10^0 .. 10^38: every power a product of two values (up to 36 decimals) can need.
struct Powers {
    Wide of[39] = {};
    constexpr Powers() {
        of[0] = 1;
        for (int i = 1; i < 39; ++i)
            of[i] = of[i - 1] * 10;
    }
};
constexpr Powers kPowers;
constexpr Wide kMagnitudeLimit = static_cast<Wide>(1000000000000000000ull); // 10^18
static_assert(kMaxDecimalDigits == 18);

// An exact intermediate result: a product of two values has up to 36 digits and decimals.
struct Exact {
    Wide magnitude = 0;
    int scale = 0;
    bool negative = false;
};

Exact Widen(const Decimal &d) { return {d.magnitude, d.scale, d.negative}; }

int SignificantDecimalsOf(Wide magnitude, int scale) {
    if (magnitude == 0)
        return 0;
    while (scale > 0 && magnitude % 10 == 0) {
        magnitude /= 10;
        --scale;
    }
    return scale;
}

// Lowers the scale to `decimals`, half to even; a smaller scale is left as it is.
Exact Rounded(Exact e, int decimals) {
    if (e.scale <= decimals)
        return e;
    const Wide unit = kPowers.of[e.scale - decimals];
    Wide q = e.magnitude / unit, r = e.magnitude % unit;
    const Wide half = unit / 2;
    if (r > half || (r == half && (q & 1) != 0))
        ++q;
    return {q, decimals, e.negative};
}

// The value at exactly `decimals` decimals (after any rounding the caller has done), or none
// when it does not fit a Decimal.
std::optional<Decimal> Narrowed(Exact e, int decimals) {
    if (decimals > kMaxDecimalDigits || e.scale > decimals || e.magnitude >= kMagnitudeLimit)
        return std::nullopt;
    const Wide magnitude = e.magnitude * kPowers.of[decimals - e.scale];
    if (magnitude >= kMagnitudeLimit)
        return std::nullopt;
    return Decimal{static_cast<std::uint64_t>(magnitude), static_cast<std::uint8_t>(decimals),
                   e.negative};
}

// a + b, with the sign of a zero as binary floating point gives it (the chosen precision
// writes `-0` where the passes always have).
Exact Sum(const Exact &a, const Exact &b) {
    const int scale = std::max(a.scale, b.scale);
    const Wide x = a.magnitude * kPowers.of[scale - a.scale];
    const Wide y = b.magnitude * kPowers.of[scale - b.scale];
    if (a.negative == b.negative)
        return {x + y, scale, a.negative};
    if (x == y)
        return {0, scale, false};
    return x > y ? Exact{x - y, scale, a.negative} : Exact{y - x, scale, b.negative};
}

Exact Negated(Exact e) {
    e.negative = !e.negative;
    return e;
}

Exact Product(const Exact &a, const Exact &b) {
    return {a.magnitude * b.magnitude, a.scale + b.scale, a.negative != b.negative};
}

// An exact result as a Decimal: at its own scale, or with fewer trailing zeros when that is
// more than fits.
std::optional<Decimal> Fitted(Exact e) {
    while ((e.scale > kMaxDecimalDigits || e.magnitude >= kMagnitudeLimit) && e.scale > 0 &&
           e.magnitude % 10 == 0) {
        e.magnitude /= 10;
        --e.scale;
    }
    return Narrowed(e, e.scale);
}

enum class Rule {
    Added,     // a shift or scale: up to kMaxAddedDecimals more decimals, then rounded
    Converted, // the conversions: exact
};

// The word's new value and spelling from the exact result of its operation.
std::optional<DecimalLiteral> Respelled(const DecimalLiteral &word, Exact exact, Rule rule,
                                        int precision) {
    if (precision != kKeepDecimals) {
        if (precision < 0 || precision > kMaxPrecision)
            return std::nullopt;
        auto value = Narrowed(Rounded(exact, precision), precision);
        if (!value)
            return std::nullopt;
        return DecimalLiteral{*value, DecimalSpelling{false, precision > 0, 1, false}};
    }
    const DecimalSpelling &spelling = word.spelling;
    const int had = word.value.scale;
    if (rule == Rule::Added)
        exact = Rounded(exact, std::max(had, kMaxAddedDecimals));
    const int needed = SignificantDecimalsOf(exact.magnitude, exact.scale);
    const int decimals = spelling.dropTrailingZeros ? needed : std::max(needed, had);
    exact = Rounded(exact, decimals); // only trailing zeros go here
    if (exact.magnitude == 0)
        exact.negative = false;
    auto value = Narrowed(exact, decimals);
    if (!value)
        return std::nullopt;
    DecimalSpelling out = spelling;
    out.point = spelling.point || decimals > 0;
    return DecimalLiteral{*value, out};
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool operator==(const Decimal &a, const Decimal &b) { return CompareDecimals(a, b) == 0; }

int CompareDecimals(const Decimal &a, const Decimal &b) {
    const Exact d = Sum(Widen(a), Negated(Widen(b)));
    if (d.magnitude == 0)
        return 0;
    return d.negative ? -1 : 1;
}

int SignificantDecimals(const Decimal &value) {
    return SignificantDecimalsOf(value.magnitude, value.scale);
}

std::optional<Decimal> AddDecimals(const Decimal &a, const Decimal &b) {
    return Fitted(Sum(Widen(a), Widen(b)));
}

std::optional<Decimal> SubtractDecimals(const Decimal &a, const Decimal &b) {
    return Fitted(Sum(Widen(a), Negated(Widen(b))));
}

std::optional<Decimal> MultiplyDecimals(const Decimal &a, const Decimal &b) {
    return Fitted(Product(Widen(a), Widen(b)));
}

Decimal RoundDecimal(const Decimal &value, int decimals) {
    const Exact e = Rounded(Widen(value), std::clamp(decimals, 0, kMaxDecimalDigits));
    // Rounding only shortens the magnitude (999.95 at one decimal is 10000 tenths).
    return Decimal{static_cast<std::uint64_t>(e.magnitude), static_cast<std::uint8_t>(e.scale),
                   e.negative};
}

std::size_t DecimalLiteralLength(std::string_view text) {
    std::size_t i = 0, digits = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            ++digits;
    }
    return digits == 0 ? 0 : i;
}

DecimalRead ParseDecimal(std::string_view text, DecimalLiteral &literal) {
    if (text.empty() || DecimalLiteralLength(text) != text.size())
        return DecimalRead::NotANumber;
    DecimalLiteral out;
    std::size_t i = 0;
    if (text[0] == '+' || text[0] == '-') {
        out.spelling.plus = text[0] == '+';
        out.value.negative = text[0] == '-';
        ++i;
    }
    std::uint64_t magnitude = 0;
    int significant = 0, before = 0, after = 0;
    auto take = [&](char c) {
        if (magnitude == 0 && c == '0')
            return;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        ++significant;
    };
    for (; i < text.size() && IsDigit(text[i]); ++i, ++before)
        if (significant < kMaxDecimalDigits + 1)
            take(text[i]);
    if (i < text.size()) { // the point
        out.spelling.point = true;
        for (++i; i < text.size(); ++i, ++after)
            if (significant < kMaxDecimalDigits + 1)
                take(text[i]);
    }
    if (significant > kMaxDecimalDigits || before > kMaxDecimalDigits || after > kMaxDecimalDigits)
        return DecimalRead::TooLong;
    out.value.magnitude = magnitude;
    out.value.scale = static_cast<std::uint8_t>(after);
    // Digits before the point are padding only when the first of two or more is a zero.
    const std::size_t first = text[0] == '+' || text[0] == '-' ? 1 : 0;
    const bool padded = before > 1 && text[first] == '0';
    out.spelling.integerDigits = static_cast<std::uint8_t>(padded ? before : std::min(before, 1));
    literal = out;
    return DecimalRead::Ok;
}

std::optional<DecimalLiteral> ShiftedDecimal(const DecimalLiteral &word, const Decimal &offset,
                                             int precision) {
    return Respelled(word, Sum(Widen(word.value), Widen(offset)), Rule::Added, precision);
}

std::optional<DecimalLiteral> ScaledDecimal(const DecimalLiteral &word, const Decimal &factor,
                                            int precision) {
    return Respelled(word, Product(Widen(word.value), Widen(factor)), Rule::Added, precision);
}

std::optional<DecimalLiteral> IncrementalDecimal(const DecimalLiteral &position,
                                                 const Decimal &from, int precision) {
    return Respelled(position, Sum(Widen(position.value), Negated(Widen(from))), Rule::Converted,
                     precision);
}

std::optional<DecimalLiteral> AbsoluteDecimal(const DecimalLiteral &step, const Decimal &from,
                                              int precision) {
    return Respelled(step, Sum(Widen(from), Widen(step.value)), Rule::Converted, precision);
}

int FormatDecimal(const DecimalLiteral &literal, char *out) {
    const Decimal &v = literal.value;
    const DecimalSpelling &s = literal.spelling;
    const int scale = std::min<int>(v.scale, kMaxDecimalDigits);
    char digits[kMaxDecimalDigits + 1];
    int n = 0; // the magnitude's digits, last first
    for (std::uint64_t m = v.magnitude; m != 0; m /= 10)
        digits[n++] = static_cast<char>('0' + m % 10);
    int length = 0;
    if (v.negative)
        out[length++] = '-';
    else if (s.plus)
        out[length++] = '+';
    int whole = std::max(n - scale, std::min<int>(s.integerDigits, kMaxDecimalDigits));
    if (whole == 0 && scale == 0)
        whole = 1; // a lone point is no number
    for (int i = whole - 1; i >= 0; --i)
        out[length++] = scale + i < n ? digits[scale + i] : '0';
    if (s.point || scale > 0)
        out[length++] = '.';
    for (int i = scale - 1; i >= 0; --i)
        out[length++] = i < n ? digits[i] : '0';
    out[length] = '\0';
    return length;
}

} // namespace vantor

#include "ncreader/decimal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vantor {
namespace {

DecimalLiteral Literal(std::string_view text) {
    DecimalLiteral literal;
    EXPECT_EQ(ParseDecimal(text, literal), DecimalRead::Ok) << text;
    return literal;
}

Decimal Value(std::string_view text) { return Literal(text).value; }

std::string Text(const DecimalLiteral &literal) {
    char out[kDecimalTextSize];
    int n = FormatDecimal(literal, out);
    EXPECT_EQ(out[n], '\0');
    return std::string(out, static_cast<size_t>(n));
}

std::string Text(const std::optional<DecimalLiteral> &literal) {
    return literal ? Text(*literal) : "too long";
}

std::string Text(const std::optional<Decimal> &value) {
    return value ? Text(DecimalLiteral{*value, {}}) : "too long";
}

TEST(Decimal, ReadingKeepsTheSpellingAndWritesItBack) {
    struct Case {
        const char *text;
        bool negative, plus, point;
        int integerDigits, decimals;
        std::uint64_t magnitude;
    } cases[] = {
        {"1.", false, false, true, 1, 0, 1},
        {".5", false, false, true, 0, 1, 5},
        {"-0.5", true, false, true, 1, 1, 5},
        {"+10", false, true, false, 1, 0, 10},
        {"1.5625", false, false, true, 1, 4, 15625},
        {"-.5", true, false, true, 0, 1, 5},
        {"007.50", false, false, true, 3, 2, 750},
        {"-0", true, false, false, 1, 0, 0},
        {"+0.000", false, true, true, 1, 3, 0},
        {"5", false, false, false, 1, 0, 5},
        {"999999999999999999", false, false, false, 1, 0, 999999999999999999ull},
        {"00", false, false, false, 2, 0, 0},
        {"-0120.", true, false, true, 4, 0, 120},
        {"0.000000000000000001", false, false, true, 1, 18, 1},
        {"-000000000000000000.000000000000000001", true, false, true, 18, 18, 1}, // the longest
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        DecimalLiteral l = Literal(c.text);
        EXPECT_EQ(l.value.negative, c.negative);
        EXPECT_EQ(l.spelling.plus, c.plus);
        EXPECT_EQ(l.spelling.point, c.point);
        EXPECT_EQ(l.spelling.integerDigits, c.integerDigits);
        EXPECT_EQ(l.value.scale, c.decimals);
        EXPECT_EQ(l.value.magnitude, c.magnitude);
        EXPECT_FALSE(l.spelling.dropTrailingZeros);
        EXPECT_EQ(Text(l), c.text);
    }
}

TEST(Decimal, TextThatIsNoLiteralOrTooLong) {
    struct Case {
        const char *text;
        DecimalRead read;
    } cases[] = {
        {"", DecimalRead::NotANumber},
        {"+", DecimalRead::NotANumber},
        {"-", DecimalRead::NotANumber},
        {".", DecimalRead::NotANumber},
        {"-.", DecimalRead::NotANumber},
        {"--1", DecimalRead::NotANumber},
        {"+-1", DecimalRead::NotANumber},
        {"1.2.3", DecimalRead::NotANumber},
        {"1.5-2", DecimalRead::NotANumber},
        {"1e5", DecimalRead::NotANumber},
        {" 1", DecimalRead::NotANumber},
        {"1 ", DecimalRead::NotANumber},
        {"#1", DecimalRead::NotANumber},
        {"1234567890123456789", DecimalRead::TooLong},   // 19 significant digits
        {"0000000000000000001.5", DecimalRead::TooLong}, // 19 digits before the point
        {"1.0000000000000000000", DecimalRead::TooLong}, // 19 decimals
        {"123456789.0123456789", DecimalRead::TooLong},  // 19 significant digits
        {"0000000000000000001", DecimalRead::TooLong},   // 19 digits before the point
        {"000000000000000001.5", DecimalRead::Ok},       // 18 before the point
        {"-0.00000000000000001", DecimalRead::Ok},       // 17 decimals
        {"99999999999999999.9", DecimalRead::Ok},        // 18 significant digits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        DecimalLiteral l;
        l.value.magnitude = 77;
        EXPECT_EQ(ParseDecimal(c.text, l), c.read);
        if (c.read != DecimalRead::Ok) {
            EXPECT_EQ(l.value.magnitude, 77u); // left as it was
        }
    }
}

TEST(Decimal, LengthOfTheLiteralAtTheStart) {
    struct Case {
        const char *text;
        size_t length;
    } cases[] = {
        {"1.2.3", 3}, {"1.5-2", 3}, {"--1", 0},  {"-.5X", 3}, {".", 0},      {"+", 0},
        {"5.", 2},    {"X1", 0},    {"+10Y", 3}, {"", 0},     {"007.5 ", 5}, {"-.", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecimalLiteralLength(c.text), c.length) << c.text;
}

TEST(Decimal, ExactArithmetic) {
    struct Case {
        const char *a;
        char op;
        const char *b;
        const char *expected;
    } cases[] = {
        {"0.1", '+', "0.2", "0.3"}, // what binary floating point cannot
        {"244.7185", '-', "0.0048", "244.7137"},
        {"1.25", '+', "-1.25", "0.00"},
        {"1.5", '+', "0.25", "1.75"},
        {"-1.5", '-', "0.25", "-1.75"},
        {"0.03937", '*', "25.4", "0.999998"},
        {"-2.5", '*', "-0.4", "1.00"},
        {"33.00985099", '+', "1.5", "34.50985099"},
        {"999999999999999999", '+', "1", "too long"},
        {"-999999999999999999", '-', "1", "too long"},
        {"999999999999999999", '-', "-0.5", "too long"},
        {"0.000000001", '*', "0.0000000001", "too long"}, // 19 decimals
        {"0.000000002", '*', "0.0000000005", "0.000000000000000001"},
        {"123456789", '*', "10000000000", "too long"},
        {"12345678.12345678", '*', "1.5", "18518517.185185170"},
        {"99999999999999999.9", '*', "10", "999999999999999999"}, // fewer trailing zeros
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + c.op + c.b);
        Decimal a = Value(c.a), b = Value(c.b);
        auto result = c.op == '+'   ? AddDecimals(a, b)
                      : c.op == '-' ? SubtractDecimals(a, b)
                                    : MultiplyDecimals(a, b);
        EXPECT_EQ(Text(result), c.expected);
    }
}

TEST(Decimal, ComparisonIsOfTheValue) {
    EXPECT_EQ(Value("1.5"), Value("1.50"));
    EXPECT_EQ(Value("-0"), Value("0.0"));
    EXPECT_FALSE(Value("1.5") == Value("-1.5"));
    EXPECT_FALSE(Value("0.0001") == Value("0"));
    EXPECT_EQ(CompareDecimals(Value("-2"), Value("-1.999999")), -1);
    EXPECT_EQ(CompareDecimals(Value("0.1"), Value("0.099999999999999999")), 1);
    EXPECT_EQ(CompareDecimals(Value("999999999999999999"), Value("0.000000000000000001")), 1);
    EXPECT_EQ(CompareDecimals(Value("7.000"), Value("7")), 0);
}

TEST(Decimal, RoundingIsHalfToEven) {
    struct Case {
        const char *value;
        int decimals;
        const char *expected;
    } cases[] = {
        {"2.5", 0, "2"},
        {"3.5", 0, "4"},
        {"-2.5", 0, "-2"},
        {"-3.5", 0, "-4"},
        {"2.5000001", 0, "3"},
        {"1.23449", 4, "1.2345"},
        {"1.23445", 4, "1.2344"},
        {"1.23455", 4, "1.2346"},
        {"999.95", 1, "1000.0"},
        {"-0.4", 0, "-0"},
        {"1.5", 3, "1.5"},
        {"0.000000000000000015", 17, "0.00000000000000002"},
        {"0.000000000000000025", 17, "0.00000000000000002"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        DecimalLiteral l = Literal(c.value);
        EXPECT_EQ(Text(DecimalLiteral{RoundDecimal(l.value, c.decimals), {}}), c.expected);
    }
}

enum class Op { Shift, Scale, Incremental, Absolute };

struct RewriteCase {
    const char *word;
    Op op;
    const char *operand; // the offset, the factor, or the position the step counts from
    int precision;
    const char *expected;
};

std::string Rewritten(const RewriteCase &c) {
    DecimalLiteral word = Literal(c.word);
    Decimal operand = Value(c.operand);
    switch (c.op) {
    case Op::Shift:
        return Text(ShiftedDecimal(word, operand, c.precision));
    case Op::Scale:
        return Text(ScaledDecimal(word, operand, c.precision));
    case Op::Incremental:
        return Text(IncrementalDecimal(word, operand, c.precision));
    case Op::Absolute:
        return Text(AbsoluteDecimal(word, operand, c.precision));
    }
    return "";
}

void ExpectRewrites(const std::vector<RewriteCase> &cases) {
    static const char *names[] = {"shift", "scale", "incremental", "absolute"};
    for (const RewriteCase &c : cases)
        EXPECT_EQ(Rewritten(c), c.expected) << c.word << " " << names[static_cast<int>(c.op)] << " "
                                            << c.operand << " precision " << c.precision;
}

constexpr int kKeep = kKeepDecimals;

TEST(Decimal, RewriteWithNoPrecisionKeepsTheSpelling) {
    ExpectRewrites({
        // decimals kept, or more as the operand needs them
        {"1.5625", Op::Shift, "1.5", kKeep, "3.0625"},
        {"33.00985099", Op::Shift, "1.5", kKeep, "34.50985099"},
        {"1.2500", Op::Shift, "1", kKeep, "2.2500"},
        {"2.5", Op::Shift, "0.5", kKeep, "3.0"},
        {"2", Op::Shift, "0.5", kKeep, "2.5"},
        {"2", Op::Shift, "0.25", kKeep, "2.25"},
        {"1.5", Op::Scale, "1.5", kKeep, "2.25"},
        {"2.5", Op::Scale, "2", kKeep, "5.0"},
        // the point, the plus and the digits before the point
        {"1.", Op::Shift, "1", kKeep, "2."},
        {"2", Op::Shift, "1", kKeep, "3"},
        {"10.", Op::Scale, "25.4", kKeep, "254."},
        {"+10", Op::Shift, "1", kKeep, "+11"},
        {"+10", Op::Shift, "-15", kKeep, "-5"},
        {"+0.5", Op::Shift, "-0.5", kKeep, "+0.0"},
        {".5", Op::Shift, "0.25", kKeep, ".75"},
        {".5", Op::Shift, "1", kKeep, "1.5"},
        {"-.5", Op::Scale, "0.5", kKeep, "-.25"},
        {"007.5", Op::Shift, "1", kKeep, "008.5"},
        {"007.5", Op::Shift, "1000", kKeep, "1007.5"},
        // a zero has no sign
        {"-0.5", Op::Shift, "0.5", kKeep, "0.0"},
        {"-5", Op::Scale, "0", kKeep, "0"},
        {"-0.0001", Op::Scale, "0.1", kKeep, "0.0000"},
        // up to four decimals more, then half to even
        {"1.5", Op::Shift, "0.123456", kKeep, "1.6235"},
        {"1.", Op::Scale, "0.03937", kKeep, "0.0394"},
        {"1.", Op::Shift, "0.00001", kKeep, "1."},
        {"1.0", Op::Shift, "0.00005", kKeep, "1.0"},
        {"1.0", Op::Shift, "0.00015", kKeep, "1.0002"},
        {"-1.0", Op::Shift, "-0.00015", kKeep, "-1.0002"},
        {"0.0125", Op::Scale, "0.5", kKeep, "0.0062"},
        {"0.0375", Op::Scale, "0.5", kKeep, "0.0188"},
        // a word with more decimals keeps them all and is rounded after its last
        {"33.00985099", Op::Scale, "1.5", kKeep, "49.51477648"},
        {"1.234567", Op::Shift, "0.0000001", kKeep, "1.234567"},
        {"1.234567", Op::Shift, "0.0000005", kKeep, "1.234568"},
        {"12345678.12345678", Op::Scale, "1.5", kKeep, "18518517.18518517"},
        // too long: the word stays as it is
        {"999999999999999999", Op::Shift, "1", kKeep, "too long"},
        {"99999999999999999.9", Op::Scale, "10", kKeep, "too long"},
        {"99999999999999999.9", Op::Shift, "0.01", kKeep, "too long"},
        {"99999999999999.9", Op::Shift, "0.01", kKeep, "99999999999999.91"},
    });
}

TEST(Decimal, ConversionsWithNoPrecisionAreExact) {
    ExpectRewrites({
        {"244.7185", Op::Incremental, "12.3", kKeep, "232.4185"},
        {"232.4185", Op::Absolute, "12.3", kKeep, "244.7185"},
        {"3.", Op::Incremental, "1", kKeep, "2."},
        {"2.5", Op::Incremental, "3.", kKeep, "-0.5"},
        {"0", Op::Incremental, "1", kKeep, "-1"},
        {"5", Op::Incremental, "5", kKeep, "0"},
        {"-2", Op::Incremental, "0", kKeep, "-2"},
        {"+10", Op::Incremental, "5", kKeep, "+5"},
        {"+10", Op::Incremental, "15", kKeep, "-5"},
        {"2", Op::Incremental, "1.5", kKeep, "0.5"},
        // never rounded, however many decimals the position counted from has
        {"2.5", Op::Incremental, "1.123456", kKeep, "1.376544"},
        {"1.376544", Op::Absolute, "1.123456", kKeep, "2.500000"},
        {"2.5", Op::Incremental, "1.25", kKeep, "1.25"},
        {"1.25", Op::Absolute, "1.25", kKeep, "2.50"},
        {"0.000000000000000001", Op::Incremental, "-999999999999999999", kKeep, "too long"},
        {"999999999999999999", Op::Absolute, "1", kKeep, "too long"},
    });
}

TEST(Decimal, RewriteWithAChosenPrecisionAsThePassesHaveAlwaysWritten) {
    ExpectRewrites({
        {"1.", Op::Shift, "1.5", 3, "2.500"},
        {"-0.25", Op::Shift, "1.5", 3, "1.250"},
        {"-0.75", Op::Scale, "2", 1, "-1.5"},
        {".3", Op::Scale, "2", 1, "0.6"},
        {"1", Op::Scale, "2", 1, "2.0"},
        {"1.", Op::Scale, "25.4", 4, "25.4000"},
        {"0.1", Op::Scale, "25.4", 4, "2.5400"},
        {"1.2345", Op::Shift, "0", 2, "1.23"},
        {"3", Op::Shift, "0", 2, "3.00"},
        {"1.", Op::Shift, "0", 4, "1.0000"},
        {"1.23456", Op::Shift, "0", 4, "1.2346"},
        {"1234567.891", Op::Shift, "0", 3, "1234567.891"}, // single precision gave .875
        {"1.234", Op::Scale, "0", 2, "0.00"},
        {"-5", Op::Scale, "0", 2, "-0.00"},
        {"0", Op::Scale, "-2", 2, "-0.00"},
        {"1.5", Op::Scale, "1", 0, "2"},
        {"2.5", Op::Scale, "1", 0, "2"},
        {"-0.4", Op::Scale, "1", 0, "-0"},
        {"1.25", Op::Shift, "1", 0, "2"},
        {"-.5", Op::Shift, "0", 1, "-0.5"},
        {"+2", Op::Shift, "0", 1, "2.0"},
        {"0.5", Op::Scale, "3", 9, "1.500000000"},
        {"-0.001", Op::Shift, "0", 2, "-0.00"},
        {"-0.5", Op::Shift, "0.5", 2, "0.00"},
        {"-0", Op::Shift, "0", 2, "0.00"},
        {"007.5", Op::Shift, "1", 1, "8.5"},
        {"3.", Op::Incremental, "1", 3, "2.000"},
        {"2.5", Op::Incremental, "3", 3, "-0.500"},
        {"0", Op::Incremental, "1", 3, "-1.000"},
        {"-0.500", Op::Absolute, "3", 3, "2.500"},
        {"0.0125", Op::Scale, "1", 3, "0.012"},
        {"0.0135", Op::Scale, "1", 3, "0.014"},
        {"999999999999.5", Op::Shift, "0", 9, "too long"},
        {"999999999999.5", Op::Shift, "0", 6, "999999999999.500000"},
        {"1", Op::Shift, "0", 10, "too long"}, // no such precision
    });
}

// How the pass sets what one word cannot show (see the header).
TEST(Decimal, TheAxisStyleTheCallerSetsCarriesThroughAStep) {
    auto roundTrip = [](std::string_view before, std::string_view position, bool plus, bool noZero,
                        bool fewest, bool point) {
        auto styled = [&](DecimalLiteral l) {
            l.spelling.plus = l.spelling.plus || plus;
            if (noZero)
                l.spelling.integerDigits = 0;
            l.spelling.dropTrailingZeros = fewest;
            if (fewest)
                l.spelling.point = point;
            return l;
        };
        Decimal from = Value(before);
        auto step = IncrementalDecimal(styled(Literal(position)), from, kKeepDecimals);
        EXPECT_TRUE(step.has_value());
        std::string stepText = Text(step);
        auto back = AbsoluteDecimal(styled(Literal(stepText)), from, kKeepDecimals);
        return stepText + " " + Text(back);
    };
    EXPECT_EQ(roundTrip("1.25", "2.5", false, false, false, true), "1.25 2.50");
    EXPECT_EQ(roundTrip("1.25", "2.5", false, false, true, true), "1.25 2.5");
    EXPECT_EQ(roundTrip("1.5", "2", false, false, true, false), "0.5 2");
    EXPECT_EQ(roundTrip("1.5", "2.", false, false, true, true), "0.5 2.");
    EXPECT_EQ(roundTrip("+10", "+5", false, false, false, false), "-5 5");
    EXPECT_EQ(roundTrip("+10", "+5", true, false, false, false), "-5 +5");
    EXPECT_EQ(roundTrip("2.5", ".5", false, false, false, true), "-2.0 0.5");
    EXPECT_EQ(roundTrip("2.5", ".5", false, true, false, true), "-2.0 .5");
    EXPECT_EQ(roundTrip("5", "012", false, false, false, false), "007 012");
    EXPECT_EQ(roundTrip("20", "012", false, false, false, false), "-008 012");
    EXPECT_EQ(roundTrip("1012", "012", false, false, false, false), "-1000 12");
}

// A program's positions in one style per axis, as programs are written.
struct Style {
    int decimals; // fixed count, or the most a value has when written with the fewest
    bool fewest;  // trailing zeros dropped
    bool point;   // a whole number written with its point
    bool plus;    // every value signed
    int zeros;    // digits before the point at least: 0 drops the zero of a value below 1
};

std::string Spelled(std::int64_t units, int decimals, const Style &s) {
    bool negative = units < 0;
    std::uint64_t m = negative ? static_cast<std::uint64_t>(-units) : units;
    std::string digits = std::to_string(m);
    if (static_cast<int>(digits.size()) <= decimals)
        digits.insert(0, static_cast<size_t>(decimals + 1) - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    std::string fraction = digits.substr(whole.size());
    if (s.fewest)
        while (!fraction.empty() && fraction.back() == '0')
            fraction.pop_back();
    if (whole == "0" && s.zeros == 0 && !fraction.empty())
        whole.clear();
    while (static_cast<int>(whole.size()) < s.zeros)
        whole.insert(0, "0");
    std::string text = negative ? "-" : s.plus ? "+" : "";
    text += whole;
    if (!fraction.empty() || s.point || decimals > 0)
        text += "." + fraction;
    return text;
}

// What the pass would set from the style of the axis.
DecimalLiteral Styled(DecimalLiteral l, const Style &s) {
    l.spelling.plus = s.plus;
    l.spelling.integerDigits = static_cast<std::uint8_t>(s.zeros);
    l.spelling.dropTrailingZeros = s.fewest;
    if (s.fewest)
        l.spelling.point = s.point;
    return l;
}

std::vector<std::string> Converted(const std::vector<std::string> &words, bool toIncremental,
                                   const Style *style) {
    std::vector<std::string> out;
    Decimal from; // the rows above reach 0
    for (const std::string &text : words) {
        DecimalLiteral word = Literal(text);
        if (style)
            word = Styled(word, *style);
        auto result = toIncremental ? IncrementalDecimal(word, from, kKeepDecimals)
                                    : AbsoluteDecimal(word, from, kKeepDecimals);
        EXPECT_TRUE(result.has_value()) << text;
        if (!result)
            return out;
        out.push_back(Text(*result));
        from = toIncremental ? word.value : result->value;
    }
    return out;
}

TEST(Decimal, AbsoluteToIncrementalAndBackGivesBackValuesAndSpellings) {
    std::mt19937_64 random(20270103);
    for (int round = 0; round < 4000; ++round) {
        Style s;
        s.decimals = static_cast<int>(random() % 7);
        s.fewest = random() % 2;
        s.point = s.decimals > 0 || random() % 2;
        s.plus = random() % 4 == 0;
        s.zeros = static_cast<int>(random() % 4 == 0 ? 0 : random() % 5 == 0 ? 3 : 1);
        std::int64_t limit = 1;
        for (int i = 0; i < 6 + s.decimals; ++i)
            limit *= 10;
        std::vector<std::string> positions;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            std::int64_t units = static_cast<std::int64_t>(random() % (2 * limit)) - limit;
            if (random() % 8 == 0)
                units = 0;
            positions.push_back(Spelled(units, s.decimals, s));
        }
        SCOPED_TRACE(::testing::PrintToString(positions));
        std::vector<std::string> steps = Converted(positions, true, &s);
        EXPECT_EQ(Converted(steps, false, &s), positions) << ::testing::PrintToString(steps);
    }
}

// Every position spelled its own way: the values come back exactly, with no style set.
TEST(Decimal, AbsoluteToIncrementalAndBackGivesBackEveryValue) {
    std::mt19937_64 random(7);
    for (int round = 0; round < 4000; ++round) {
        std::vector<std::string> positions;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            Style s{static_cast<int>(random() % 7), random() % 2 == 0, random() % 2 == 0,
                    random() % 3 == 0, static_cast<int>(random() % 3)};
            std::int64_t units = static_cast<std::int64_t>(random() % 2000000000) - 1000000000;
            positions.push_back(Spelled(units, s.decimals, s));
        }
        SCOPED_TRACE(::testing::PrintToString(positions));
        std::vector<std::string> back =
            Converted(Converted(positions, true, nullptr), false, nullptr);
        ASSERT_EQ(back.size(), positions.size());
        for (size_t i = 0; i < back.size(); ++i)
            EXPECT_EQ(Value(back[i]), Value(positions[i])) << back[i] << " " << positions[i];
    }
}

// A literal of any spelling is written back as it was read.
TEST(Decimal, EveryLiteralIsWrittenBackAsRead) {
    std::mt19937_64 random(11);
    const char *signs[] = {"", "+", "-"};
    for (int round = 0; round < 20000; ++round) {
        std::string text = signs[random() % 3];
        int before = static_cast<int>(random() % 8), after = static_cast<int>(random() % 8);
        bool point = after > 0 || random() % 2;
        if (before == 0 && after == 0)
            before = 1;
        for (int i = 0; i < before; ++i)
            text += static_cast<char>('0' + random() % 10);
        if (point)
            text += '.';
        for (int i = 0; i < after; ++i)
            text += static_cast<char>('0' + random() % 10);
        DecimalLiteral l;
        ASSERT_EQ(ParseDecimal(text, l), DecimalRead::Ok) << text;
        EXPECT_EQ(Text(l), text);
        EXPECT_EQ(DecimalLiteralLength(text + "X1"), text.size());
    }
}

} // namespace
} // namespace vantor

// The value passes on the reader of NC rows, as tables of rows per dialect: the rows above
// (the modal state), the row, the pass, and the row expected. Plus a property over random
// programs of each dialect.
#include "nc/nc_values.h"
#include "ncreader/nc_reader.h"
#include "store/line_store.h"
#include "tests/nc/nc_flows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace vantor {
namespace {

using K = ValuePassKind;

Decimal D(const char *text) {
    DecimalLiteral literal;
    EXPECT_EQ(ParseDecimal(text, literal), DecimalRead::Ok) << text;
    return literal.value;
}

struct RowCase {
    Dialect dialect;
    std::vector<std::string> above; // the modal state: rows before the converted one
    std::string row;
    K kind;
    const char *amount;
    const char *letters;
    std::string expected;
};

// Runs the pass over the last row only, the rows above giving the modes and positions.
std::string RunOnRow(const RowCase &c, ValuePassSummary *summary = nullptr) {
    EditorSession ed;
    ed.Open(Joined(c.above) + c.row + "\n");
    ValuePassOptions options;
    options.kind = c.kind;
    options.amount = D(c.amount);
    options.letters = c.letters;
    options.dialect = c.dialect;
    const RowIndex row = static_cast<RowIndex>(c.above.size());
    ValuePassSummary s = RunWordValuePass({row, row + 1}, options);
    if (summary)
        *summary = s;
    return ed.StoreRow(row);
}

const Dialect F = Dialect::Fanuc, L = Dialect::LinuxCnc, G = Dialect::Grbl, S = Dialect::Siemens,
              H = Dialect::Heidenhain;

TEST(ValuePasses, RowsOfEachDialect) {
    const std::vector<RowCase> cases = {
        // Names, keywords, parameters and expressions are no addresses.
        {F, {}, "G0X#1Y#4", K::Shift, "1.5", "XY", "G0X#1Y#4"},
        {F, {}, "#1 = [FIX[#1] + 1]", K::Shift, "1.5", "XF", "#1 = [FIX[#1] + 1]"},
        {F, {}, "IF [#1 GT 5] GOTO 100", K::Shift, "1", "IF", "IF [#1 GT 5] GOTO 100"},
        {F, {}, "G18 ; XZ Plane", K::Shift, "1.5", "XZ", "G18 ; XZ Plane"},
        {F, {}, ";LAYER:0", K::Shift, "1", "ER", ";LAYER:0"},
        {F, {}, "G01 X1. (X MOVE) Y2.", K::Shift, "1", "XY", "G01 X2. (X MOVE) Y3."},
        // Exact decimals, spellings kept.
        {F, {}, "X1.5625", K::Shift, "1.5", "X", "X3.0625"},
        {F, {}, "X33.00985099", K::Shift, "1.5", "X", "X34.50985099"},
        {F, {}, "X1.", K::Shift, "1", "X", "X2."},
        {F, {}, "X+2.5", K::Shift, "1", "X", "X+3.5"},
        {F, {}, "X1", K::Shift, "0.125", "X", "X1.125"},
        {F, {}, "X1.25", K::Scale, "25.4", "X", "X31.75"},
        // The modes.
        {F, {"G91"}, "X.480 L6", K::Shift, "10", "X", "X.480 L6"},
        {F, {"G91"}, "X.480 L6", K::Scale, "2", "X", "X.960 L6"},
        {F, {}, "G91 X.480", K::Shift, "10", "X", "G91 X.480"},
        {F, {"G91"}, "G90 X1.", K::Shift, "1", "X", "G90 X2."},
        {F, {}, "G53 X-10. Y0", K::Shift, "1", "XY", "G53 X-10. Y0"},
        {F, {}, "G10 L2 P1 X5.", K::Shift, "1", "X", "G10 L2 P1 X5."},
        {F, {}, "G92 X0 Y0", K::Scale, "2", "XY", "G92 X0 Y0"},
        {F, {}, "G04 X1.5", K::Shift, "1", "X", "G04 X1.5"},
        {F, {}, "G02 X1. Y0 I.5 J0 R.5", K::Shift, "1", "XIJR", "G02 X2. Y0 I.5 J0 R.5"},
        {F, {}, "G02 X1. I.5", K::Scale, "2", "XI", "G02 X2. I1.0"},
        {F, {"G90.1"}, "G02 X1. I.5", K::Shift, "1", "XI", "G02 X2. I1.5"},
        {F, {}, "G83 Z-5. Q1.", K::Shift, "1", "ZQ", "G83 Z-4. Q1."},
        // The conversions start from the position the rows above reach.
        {F,
         {"G0 X10. Y5."},
         "G1 X12.5 Y5.",
         K::AbsoluteToIncremental,
         "0",
         "XY",
         "G91 G1 X2.5 Y0."},
        {F, {"G91 X1.", "X2."}, "X3.", K::IncrementalToAbsolute, "0", "X", "G90 X6."},
        {F, {}, "G90 X5.", K::AbsoluteToIncremental, "0", "X", "G91 X5."},
        // LinuxCNC: case is ignored, o-words and named parameters are no addresses.
        {L, {}, "G1 x1.0 Y1", K::Shift, "1", "XY", "G1 x2.0 Y2"},
        {L, {}, "o100 sub", K::Shift, "1", "O", "o100 sub"},
        {L, {}, "G0 X[#1+2] Y#<ystart>", K::Shift, "1", "XY", "G0 X[#1+2] Y#<ystart>"},
        {L, {}, "G1 X1 ; X move", K::Shift, "1", "X", "G1 X2 ; X move"},
        // grbl
        {G, {}, "G1X10Y5F300", K::Shift, "1", "XY", "G1X11Y6F300"},
        // Siemens: R parameters, X=IC(..), strings.
        {S, {}, "R1 = 5", K::Shift, "1", "R", "R1 = 5"},
        {S, {}, "X=IC(10)", K::Shift, "1", "X", "X=IC(10)"},
        {S, {}, "G1 X=10 Y2", K::Shift, "1", "XY", "G1 X=11 Y3"},
        {S, {}, "T=\"BALL_MILL_8MM\" X1", K::Shift, "1", "TX", "T=\"BALL_MILL_8MM\" X2"},
        // Heidenhain conversational: refused, never damaged.
        {H, {}, "L X-5 FMAX", K::Shift, "1.5", "XF", "L X-5 FMAX"},
        {H, {}, "CC X+10 Y+5", K::Shift, "1", "XY", "CC X+10 Y+5"},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(std::string(DialectName(c.dialect)) + ": " + c.row);
        ValuePassSummary summary;
        EXPECT_EQ(RunOnRow(c, &summary), c.expected);
        EXPECT_EQ(summary.refused, c.dialect == Dialect::Heidenhain);
        EXPECT_EQ(summary.rowsChanged, c.expected != c.row ? 1 : 0);
    }
}

TEST(ValuePasses, TheSummaryCountsWhatWasLeft) {
    EditorSession ed;
    ed.Open("G0 X#1 Y[#2+1]\nG53 X0\nG91 X1\nX2 Y3\n");
    ValuePassOptions options;
    options.amount = D("1");
    options.letters = "XY";
    ValuePassSummary s = RunWordValuePass({0, 4}, options);
    EXPECT_EQ(s.parameters, 1);
    EXPECT_EQ(s.expressions, 1);
    EXPECT_EQ(s.machine, 1);
    EXPECT_EQ(s.distances, 3); // after G91 every move is a distance
    EXPECT_EQ(s.rowsChanged, 0);
    EXPECT_EQ(Store.Modified, 0);
    EXPECT_EQ(ValuePassSummaryText(s),
              "No row was changed. Left as they were: 1 value that is an expression, 1 value "
              "that is a parameter, 1 value of a machine move, setting or dwell, 3 distances a "
              "shift does not move.");
}

// Random programs of each dialect: every byte outside the changed address values stays, and
// absolute -> incremental -> absolute gives every value back.
std::string RandomRow(std::mt19937 &random, Dialect dialect) {
    static const char *const kWords[] = {"G1", "G0", "F1200", "S8000", "M3", "T2"};
    static const char *const kOther[] = {"(X MOVE)", "; X and Y", "#1=2",   "X#1",
                                         "FMAX",     "Y[#2+1]",   "\"X1\"", "IF"};
    static const char *const kAxes = "XYZ";
    std::uniform_int_distribution<int> n(0, 99);
    std::string row;
    const int tokens = 1 + n(random) % 5;
    for (int p = 0; p < tokens; ++p) {
        if (!row.empty() && n(random) < 70)
            row += ' ';
        const int pick = n(random);
        if (pick < 15) {
            row += kWords[n(random) % 6];
        } else if (pick < 25 && dialect != Dialect::Siemens) {
            row += kOther[n(random) % 8];
        } else {
            row += kAxes[n(random) % 3];
            if (n(random) < 20)
                row += n(random) < 50 ? '-' : '+';
            row += std::to_string(n(random));
            const int decimals = n(random) % 4;
            if (decimals > 0 || n(random) < 30)
                row += '.';
            for (int d = 0; d < decimals; ++d)
                row += static_cast<char>('0' + n(random) % 10);
        }
    }
    return row;
}

std::vector<std::string> ValuesOf(const std::string &row, Dialect dialect, bool values) {
    // values: the literal values of X Y Z words; else every other byte of the row.
    std::vector<Token> tokens;
    ReadNcRow(row, dialect, tokens);
    std::vector<std::string> out;
    std::string rest;
    size_t at = 0;
    for (const Token &token : tokens) {
        if (token.kind == TokenKind::Word && token.literal() && std::strchr("XYZ", token.letter)) {
            rest += row.substr(at, token.valueOffset - at) + "|";
            at = token.valueOffset + token.valueLength;
            DecimalLiteral literal;
            ParseDecimal(TokenValue(row, token), literal);
            // The value, written with the fewest decimals it needs.
            char text[kDecimalTextSize];
            DecimalLiteral plain{literal.value, {}};
            plain.value = RoundDecimal(plain.value, SignificantDecimals(plain.value));
            plain.value.negative = plain.value.negative && plain.value.magnitude != 0; // -0 is 0
            out.push_back(std::string(text, static_cast<size_t>(FormatDecimal(plain, text))));
        }
    }
    rest += row.substr(at);
    if (!values)
        return {rest};
    return out;
}

TEST(ValuePasses, RandomProgramsKeepEveryOtherByteAndComeBackExactly) {
    std::mt19937 random(27);
    for (Dialect dialect : {F, L, G, S}) {
        for (int program = 0; program < 20; ++program) {
            SCOPED_TRACE(std::string(DialectName(dialect)) + " program " + std::to_string(program));
            std::vector<std::string> rows;
            for (int r = 0; r < 30; ++r)
                rows.push_back(RandomRow(random, dialect));
            EditorSession ed;
            ed.Open(Joined(rows));
            ValuePassOptions options;
            options.dialect = dialect;
            options.letters = "XYZ";
            options.amount = D("-1.25");
            RunWordValuePass({0, static_cast<RowIndex>(rows.size())}, options);
            for (size_t r = 0; r < rows.size(); ++r)
                EXPECT_EQ(ValuesOf(ed.StoreRow(static_cast<RowIndex>(r)), dialect, false),
                          ValuesOf(rows[r], dialect, false))
                    << rows[r];
            // Back to the rows as they were, then through both conversions.
            ed.Open(Joined(rows));
            options.kind = K::AbsoluteToIncremental;
            RunWordValuePass({0, static_cast<RowIndex>(rows.size())}, options);
            options.kind = K::IncrementalToAbsolute;
            RunWordValuePass({0, static_cast<RowIndex>(rows.size())}, options);
            for (size_t r = 0; r < rows.size(); ++r) {
                std::string back = ed.StoreRow(static_cast<RowIndex>(r));
                if (r == 0 && back.rfind("G90 ", 0) == 0)
                    back = back.substr(4); // the mode word the conversions write
                EXPECT_EQ(ValuesOf(back, dialect, true), ValuesOf(rows[r], dialect, true))
                    << rows[r] << " came back " << back;
            }
        }
    }
}

} // namespace
} // namespace vantor

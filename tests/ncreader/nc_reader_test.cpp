#include "ncreader/nc_reader.h"
#include "render_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantor {
namespace {

using test::ReadAndRender;
using test::WordsOf;

struct RowCase {
    std::string_view row;
    std::string_view tokens;
};

void ExpectRows(Dialect dialect, const std::vector<RowCase> &cases) {
    for (const RowCase &c : cases)
        EXPECT_EQ(ReadAndRender(c.row, dialect), c.tokens)
            << DialectName(dialect) << " row: " << c.row;
}

TEST(NcReader, FanucRowsWithMacroBAndSubprograms) {
    ExpectRows(
        Dialect::Fanuc,
        {
            {"G0G53X#114-#136Y#115",
             "word'G0'G=0 word'G53'G=53 word'X#114-#136'X~#114-#136 word'Y#115'Y~#115"},
            {"G1X#1-5.Y[#2]*2", "word'G1'G=1 word'X#1-5.'X~#1-5. word'Y[#2]*2'Y~[#2]*2"},
            {"WH[[#1GE#2]AND[#3GE#7]]DO1;", "kw'WH' expr'[[#1GE#2]AND[#3GE#7]]' kw'DO1'(1) cmt';'"},
            {"#1 = [FIX[#1] + 1]", "asg'#1 = [FIX[#1] + 1]'([FIX[#1] + 1])"},
            {"IF [#1 GT 5] GOTO 10", "kw'IF' _ expr'[#1 GT 5]' _ kw'GOTO' _ num'10'(10)goto"},
            {"IF[#1GT5]GOTO10", "kw'IF' expr'[#1GT5]' kw'GOTO' num'10'(10)goto"},
            {"WHILE [#1 LT 10] DO1", "kw'WHILE' _ expr'[#1 LT 10]' _ kw'DO1'(1)"},
            {"END1", "kw'END1'(1)"},
            {"M98 P1000", "word'M98'M=98 _ word'P1000'P=1000"},
            {"M99 P20", "word'M99'M=99 _ word'P20'P=20"},
            {"GOTO 10", "kw'GOTO' _ num'10'(10)goto"},
            {"G0X#1Y#4", "word'G0'G=0 word'X#1'X~#1 word'Y#4'Y~#4"},
            {"G0 X-#1 Y[#2+1.5]", "word'G0'G=0 _ word'X-#1'X~-#1 _ word'Y[#2+1.5]'Y~[#2+1.5]"},
            {"O1234 (PART)", "pgm'O1234'(1234) _ cmt'(PART)'"},
            {":1234", "pgm':1234'(1234)"},
            {"%", "pgm'%'"},
            {"/N10 G0 X1. Y.5",
             "del'/' block'N10'(10) _ word'G0'G=0 _ word'X1.'X=1. _ word'Y.5'Y=.5"},
            {"/2 G0 X1", "del'/2' _ word'G0'G=0 _ word'X1'X=1"},
            {"N100 G01 X1.25 Y-0.5 (ROUGH)", "block'N100'(100) _ word'G01'G=01 _ word'X1.25'X=1.25 "
                                             "_ word'Y-0.5'Y=-0.5 _ cmt'(ROUGH)'"},
            {"G18 ; XZ Plane", "word'G18'G=18 _ cmt'; XZ Plane'"},
            {";LAYER:0", "cmt';LAYER:0'"},
            {"T=\"BALL_MILL_8MM\"", "asg'T=\"BALL_MILL_8MM\"'(\"BALL_MILL_8MM\")"},
            {"L X-5 FMAX", "name'L' _ word'X-5'X=-5 _ name'FMAX'"},
            {"BEGIN PGM 0D MM", "name'BEGIN' _ name'PGM' _ num'0'(0) name'D' _ name'MM'"},
            {"IF TRUE", "kw'IF' _ name'TRUE'"},
            {"DR-", "name'DR' op'-'"},
            {"x1.0 Y2", "name'x1.0'(1.0) _ word'Y2'Y=2"},
            {"G0 X 10", "word'G0'G=0 _ word'X 10'X=10"},
            {"VC1 = VC1 + 1", "asg'VC1 = VC1 + 1'(VC1 + 1)"},
            {"#100=#100+1", "asg'#100=#100+1'(#100+1)"},
            {"DPRNT[X#1]", "kw'DPRNT' expr'[X#1]'"},
            {"M117 Hello", "word'M117'M=117 _ name'Hello'"},
            {"G1 X1 (open comment", "word'G1'G=1 _ word'X1'X=1 _ cmt'(open comment'"},
            {"G1 X[#1 Y2", "word'G1'G=1 _ name'X' unknown'[#1 Y2'"},
            {"X1.2.3", "word'X1.2'X=1.2 num'.3'(.3)"},
        });
}

TEST(NcReader, LinuxCncRowsWithOWordsNamedParametersAndSmallLetters) {
    ExpectRows(
        Dialect::LinuxCnc,
        {
            {"o100 sub", "oword'o100'(100) _ kw'sub'"},
            {"o<name> call [1] [2.5]",
             "oword'o<name>'(<name>) _ kw'call' _ expr'[1]' _ expr'[2.5]'"},
            {"O101 if [#1 GT 0]", "oword'O101'(101) _ kw'if' _ expr'[#1 GT 0]'"},
            {"/o102 endif", "del'/' oword'o102'(102) _ kw'endif'"},
            {"N10 o103 while [#<i> lt 5]",
             "block'N10'(10) _ oword'o103'(103) _ kw'while' _ expr'[#<i> lt 5]'"},
            {"#<name> = 5", "asg'#<name> = 5'(5)"},
            {"#<_x>=[#1+2] (set x)", "asg'#<_x>=[#1+2]'([#1+2]) _ cmt'(set x)'"},
            {"x1.0 y-2 G1", "word'x1.0'X=1.0 _ word'y-2'Y=-2 _ word'G1'G=1"},
            {"n0010 g21 g0 x0 y0 z50 (top)",
             "block'n0010'(0010) _ word'g21'G=21 _ word'g0'G=0 _ word'x0'X=0 _ word'y0'Y=0 _ "
             "word'z50'Z=50 _ cmt'(top)'"},
            {"G64p.001q.005", "word'G64'G=64 word'p.001'P=.001 word'q.005'Q=.005"},
            {"(MSG, Hello)", "cmt'(MSG, Hello)'"},
            {"G0 X1 ; move", "word'G0'G=0 _ word'X1'X=1 _ cmt'; move'"},
            {"g88.1x1 m405", "word'g88.1'G=88.1 word'x1'X=1 _ word'm405'M=405"},
            {"G1 X#<x> Y[#<y>*2]", "word'G1'G=1 _ word'X#<x>'X~#<x> _ word'Y[#<y>*2]'Y~[#<y>*2]"},
            {"G0 X 1.5", "word'G0'G=0 _ word'X 1.5'X=1.5"},
            {"##1 = 2", "asg'##1 = 2'(2)"},
            {"G18 ; XZ Plane", "word'G18'G=18 _ cmt'; XZ Plane'"},
        });
}

TEST(NcReader, GrblRowsKeepSystemCommandsWhole) {
    ExpectRows(Dialect::Grbl,
               {
                   {"$H", "kw'$H'"},
                   {"$$", "kw'$$'"},
                   {"$J=G91 X10 F100", "kw'$J=G91 X10 F100'"},
                   {"G0 X1 (c) ; d", "word'G0'G=0 _ word'X1'X=1 _ cmt'(c)' _ cmt'; d'"},
                   {"g1 x1.5 f200", "word'g1'G=1 _ word'x1.5'X=1.5 _ word'f200'F=200"},
                   {"%", "pgm'%'"},
                   {"N5 G0X0", "block'N5'(5) _ word'G0'G=0 word'X0'X=0"},
                   {";LAYER:0", "cmt';LAYER:0'"},
                   {"G0X#1", "word'G0'G=0 name'X' unknown'#' num'1'(1)"},
               });
}

TEST(NcReader, SiemensRowsWithParametersLabelsAndEqualsWords) {
    ExpectRows(
        Dialect::Siemens,
        {
            {"G1 X-7.25 Y.5 Z=-1 A1=2",
             "word'G1'G=1 _ word'X-7.25'X=-7.25 _ word'Y.5'Y=.5 _ word'Z=-1'Z=-1 _ asg'A1=2'(2)"},
            {"N10 G0 X10", "block'N10'(10) _ word'G0'G=0 _ word'X10'X=10"},
            {"R1=5", "asg'R1=5'(5)"},
            {"R1 = R2 + 5", "asg'R1 = R2 + 5'(R2 + 5)"},
            {"GOTOF LABEL", "kw'GOTOF' _ name'LABEL'"},
            {"GOTOB N100", "kw'GOTOB' _ num'N100'(100)goto"},
            {"LABEL:", "label'LABEL:'"},
            {"N20 LA1: X=R3", "block'N20'(20) _ label'LA1:' _ word'X=R3'X~R3"},
            {"X=IC(10)", "word'X=IC(10)'X~IC(10)"},
            {"T=\"BALL_MILL_8MM\"", "word'T=\"BALL_MILL_8MM\"'T~\"BALL_MILL_8MM\""},
            {"G1 X1 E=IC(E_MULTIPLIER*0.02988)",
             "word'G1'G=1 _ word'X1'X=1 _ "
             "word'E=IC(E_MULTIPLIER*0.02988)'E~IC(E_MULTIPLIER*0.02988)"},
            {"X=5 DIV R1 Y=2", "word'X=5 DIV R1'X~5 DIV R1 _ word'Y=2'Y=2"},
            {"G3 X0 Y50 CR=60", "word'G3'G=3 _ word'X0'X=0 _ word'Y50'Y=50 _ asg'CR=60'(60)"},
            {"X1 A=0.0 B=-1.5 C=90. ELX=3087.022334",
             "word'X1'X=1 _ word'A=0.0'A=0.0 _ word'B=-1.5'B=-1.5 _ word'C=90.'C=90. _ "
             "asg'ELX=3087.022334'(3087.022334)"},
            {"DEF REAL DEPTH = 2.5", "kw'DEF' _ kw'REAL' _ asg'DEPTH = 2.5'(2.5)"},
            {"x100", "word'x100'X=100"},
            {"G1 Y = y_current", "word'G1'G=1 _ word'Y = y_current'Y~y_current"},
            {"IF R4>0 GOTOB LA1", "kw'IF' _ par'R4' op'>' num'0'(0) _ kw'GOTOB' _ name'LA1'"},
            {"IF (y_start <= y_end)", "kw'IF' _ expr'(y_start <= y_end)'"},
            {"CASE(4+3) OF 7 GOTOF SEVEN",
             "kw'CASE' expr'(4+3)' _ kw'OF' _ num'7'(7) _ kw'GOTOF' _ name'SEVEN'"},
            {"%_N_PART1_MPF", "pgm'%_N_PART1_MPF'(_N_PART1_MPF)"},
            {";$PATH=/_N_MPF_DIR", "cmt';$PATH=/_N_MPF_DIR'"},
            {"MSG(\"Tool; change\")", "kw'MSG' expr'(\"Tool; change\")'"},
            {"N30 X2 ; trailing comment", "block'N30'(30) _ word'X2'X=2 _ cmt'; trailing comment'"},
            {"IF TRUE", "kw'IF' _ kw'TRUE'"},
            {"R10=R10+1 R11=$AA_IM[X]", "asg'R10=R10+1'(R10+1) _ asg'R11=$AA_IM[X]'($AA_IM[X])"},
            {"N53 MATERIAL_UPDATE", "block'N53'(53) _ name'MATERIAL_UPDATE'"},
            {"X1=10", "asg'X1=10'(10)"},
            {"DEF REAL x_start, y_start",
             "kw'DEF' _ kw'REAL' _ name'x_start' op',' _ name'y_start'"},
            {":10 G0", "block':10'(10) _ word'G0'G=0"},
            {"CYCLE81(10,0,2,-5)", "name'CYCLE81' expr'(10,0,2,-5)'"},
            {"G18 ; XZ Plane", "word'G18'G=18 _ cmt'; XZ Plane'"},
            {"MSG(\"open", "kw'MSG' unknown'(\"open'"},
        });
}

TEST(NcReader, HeidenhainConversationalRows) {
    ExpectRows(
        Dialect::Heidenhain,
        {
            {"L X-5 FMAX", "kw'L' _ word'X-5'X=-5 _ kw'FMAX'"},
            {"L X+10 Y-5 R0 FMAX", "kw'L' _ word'X+10'X=+10 _ word'Y-5'Y=-5 _ kw'R0' _ kw'FMAX'"},
            {"CC X+0 Y+0", "kw'CC' _ word'X+0'X=+0 _ word'Y+0'Y=+0"},
            {"C X+10 Y+0 DR-", "kw'C' _ word'X+10'X=+10 _ word'Y+0'Y=+0 _ kw'DR-'(-)"},
            {"L IX+5 IZ - 2.5 R0 F200",
             "kw'L' _ word'IX+5'Xi=+5 _ word'IZ - 2.5'Zi=- 2.5 _ kw'R0' _ word'F200'F=200"},
            {"TOOL CALL 1 Z S5000",
             "kw'TOOL' _ kw'CALL' _ num'1'(1) _ name'Z' _ word'S5000'S=5000"},
            {"0 BEGIN PGM 0D MM", "block'0'(0) _ kw'BEGIN' _ kw'PGM' _ pgm'0D'(0D) _ kw'MM'"},
            {"BEGIN PGM 0D MM", "kw'BEGIN' _ kw'PGM' _ pgm'0D'(0D) _ kw'MM'"},
            {"5 L X+0 Y+0 R0 FMAX M3", "block'5'(5) _ kw'L' _ word'X+0'X=+0 _ word'Y+0'Y=+0 _ "
                                       "kw'R0' _ kw'FMAX' _ word'M3'M=3"},
            {"L X+Q11", "kw'L' _ word'X+Q11'X~+Q11"},
            {"L Z + Q13 FMAX", "kw'L' _ word'Z + Q13'Z~+ Q13 _ kw'FMAX'"},
            {"FN12: IF +Q4 LT +Q13 GOTO LBL 2", "kw'FN12:'(12) _ kw'IF' _ op'+' par'Q4' _ kw'LT' _ "
                                                "op'+' par'Q13' _ kw'GOTO' _ kw'LBL' _ num'2'(2)"},
            {"FN 0: Q1 = +5", "kw'FN 0:'(0) _ asg'Q1 = +5'(+5)"},
            {"Q4 = ( Q13 - Q23 ) / 2.5", "asg'Q4 = ( Q13 - Q23 ) / 2.5'(( Q13 - Q23 ) / 2.5)"},
            {"Q5 = INT Q4", "asg'Q5 = INT Q4'(INT Q4)"},
            {"  Q200=+2 ;SET-UP CLEARANCE ~",
             "_ asg'Q200=+2'(+2) _ cmt';SET-UP CLEARANCE ' cont'~'"},
            {"CYCL DEF 200 DRILLING ~",
             "kw'CYCL' _ kw'DEF' _ num'200'(200) _ name'DRILLING' _ cont'~'"},
            {"40 CYCL DEF 1.1 DIST25.000",
             "block'40'(40) _ kw'CYCL' _ kw'DEF' _ num'1.1'(1.1) _ name'DIST25.000'(25.000)"},
            {"27 TOOL DEF 114 L+1.000 R+0.000",
             "block'27'(27) _ kw'TOOL' _ kw'DEF' _ num'114'(114) _ kw'L+1.000'(+1.000) _ "
             "word'R+0.000'R=+0.000"},
            {"12 * - ROUGHING", "block'12'(12) _ cmt'* - ROUGHING'"},
            {"APPR LT X+Q11 Y+Q12 IZ - 2.5 LEN10 RR F300",
             "kw'APPR' _ kw'LT' _ word'X+Q11'X~+Q11 _ word'Y+Q12'Y~+Q12 _ word'IZ - 2.5'Zi=- 2.5 _ "
             "kw'LEN10'(10) _ kw'RR' _ word'F300'F=300"},
            {"END PGM 0D MM", "kw'END' _ kw'PGM' _ pgm'0D'(0D) _ kw'MM'"},
            {"G18 ; XZ Plane", "name'G18'(18) _ cmt'; XZ Plane'"},
            {"IF TRUE", "kw'IF' _ name'TRUE'"},
            {"FN18: SYSREAD Q23 = ID270 NR1 IDX3", "kw'FN18:'(18) _ kw'SYSREAD' _ asg'Q23 = "
                                                   "ID270'(ID270) _ name'NR1'(1) _ name'IDX3'(3)"},
            {"RND R5", "kw'RND' _ word'R5'R=5"},
            {"PLANE SPATIAL SPA+0 SPB-45 SPC+0 STAY",
             "kw'PLANE' _ kw'SPATIAL' _ name'SPA+0'(+0) _ name'SPB-45'(-45) _ name'SPC+0'(+0) _ "
             "kw'STAY'"},
            {"x1.0 X1", "name'x1.0'(1.0) _ word'X1'X=1"},
        });
}

// The rows the value passes damaged: only the letters listed are addresses ("X?" is an
// address whose value is not a literal number).
TEST(NcReader, DamagedRowsTakeNoOtherLetterForAnAddress) {
    struct Case {
        Dialect dialect;
        std::string_view row;
        std::string_view words;
    } cases[] = {
        {Dialect::Heidenhain, "L X-5 FMAX", "X-5"},
        {Dialect::Fanuc, "L X-5 FMAX", "X-5"},
        {Dialect::Fanuc, "#1 = [FIX[#1] + 1]", ""},
        {Dialect::LinuxCnc, "#1 = [FIX[#1] + 1]", ""},
        {Dialect::Heidenhain, "BEGIN PGM 0D MM", ""},
        {Dialect::Fanuc, "BEGIN PGM 0D MM", ""},
        {Dialect::Siemens, "T=\"BALL_MILL_8MM\"", "T?"},
        {Dialect::Fanuc, "T=\"BALL_MILL_8MM\"", ""},
        {Dialect::Fanuc, "G0X#1Y#4", "G0 X? Y?"},
        {Dialect::LinuxCnc, "G0X#1Y#4", "G0 X? Y?"},
        {Dialect::Heidenhain, "L X+Q11", "X?"},
        {Dialect::Heidenhain, "L Z + Q13 FMAX", "Z?"},
        {Dialect::Siemens, "X=IC(10)", "X?"},
        {Dialect::Siemens, "G1 X=IC(10) Y=5", "G1 X? Y5"},
        {Dialect::Heidenhain, "C X+10 Y+0 DR-", "X+10 Y+0"},
        {Dialect::Heidenhain, "L IX+5 R0 FMAX", "IX+5"},
        {Dialect::Siemens, "R1 = R2 + 1.5", ""},
        {Dialect::Siemens, "N50 R1=5 X=R1", "X?"},
        {Dialect::LinuxCnc, "x1.0 Y2.0", "X1.0 Y2.0"},
        {Dialect::Grbl, "x1.0 Y2.0", "X1.0 Y2.0"},
        {Dialect::Fanuc, "x1.0 Y2.0", "Y2.0"},
        {Dialect::Heidenhain, "TOOL CALL 1 Z S5000", "S5000"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WordsOf(c.row, c.dialect), c.words) << DialectName(c.dialect) << ": " << c.row;
    // read alike in every dialect
    for (Dialect d : kAllDialects) {
        EXPECT_EQ(WordsOf("IF TRUE", d), "") << DialectName(d);
        EXPECT_EQ(WordsOf(";LAYER:0", d), "") << DialectName(d);
        EXPECT_EQ(WordsOf("M3 ;X1 Y2 comment", d), "M3") << DialectName(d);
        // G is no address in conversational blocks
        std::string_view g18 = d == Dialect::Heidenhain ? "" : "G18";
        EXPECT_EQ(WordsOf("G18 ; XZ Plane", d), g18) << DialectName(d);
    }
}

TEST(NcReader, LiteralSpellingsComeApartIntoSignAndDigits) {
    struct Case {
        std::string_view value;
        bool ok;
        char sign;
        std::string_view afterSign, digits;
        bool point;
    } cases[] = {
        {"-12.50", true, '-', "", "12.50", true}, {"+10", true, '+', "", "10", false},
        {"1.", true, 0, "", "1.", true},          {".5", true, 0, "", ".5", true},
        {"- 2.5", true, '-', " ", "2.5", true},   {"#1", false, 0, "", "", false},
        {"1.2.3", false, 0, "", "", false},       {"-", false, 0, "", "", false},
        {".", false, 0, "", "", false},           {"", false, 0, "", "", false},
    };
    for (const Case &c : cases) {
        LiteralSpelling s;
        ASSERT_EQ(SplitLiteral(c.value, s), c.ok) << c.value;
        if (!c.ok)
            continue;
        EXPECT_EQ(s.sign, c.sign) << c.value;
        EXPECT_EQ(s.afterSign, c.afterSign) << c.value;
        EXPECT_EQ(s.digits, c.digits) << c.value;
        EXPECT_EQ(s.point(), c.point) << c.value;
    }
}

TEST(NcReader, TheHeadAloneEndsAtTheFirstTokenAfterTheNumber) {
    struct Case {
        Dialect dialect;
        std::string_view row;
        std::string_view tokens;
    } cases[] = {
        {Dialect::Fanuc, "N10 G0 X1 Y2", "block'N10'(10) _ word'G0'G=0"},
        {Dialect::Fanuc, " /2 N10 G0 X1", "_ del'/2' _ block'N10'(10) _ word'G0'G=0"},
        {Dialect::Fanuc, "G0 X1 Y2", "word'G0'G=0"},
        {Dialect::Fanuc, "O1234 (PART)", "pgm'O1234'(1234) _ cmt'(PART)'"},
        {Dialect::LinuxCnc, "N20 o100 sub (x)", "block'N20'(20) _ oword'o100'(100) _ kw'sub'"},
        {Dialect::Siemens, "N30 LOOP1: X=R1", "block'N30'(30) _ label'LOOP1:' _ word'X=R1'X~R1"},
        {Dialect::Heidenhain, "5 L X+0 R0 FMAX", "block'5'(5) _ kw'L'"},
        {Dialect::Fanuc, "   ", "_"},
    };
    std::vector<Token> tokens;
    for (const Case &c : cases) {
        ReadNcRow(c.row, c.dialect, tokens, ReadExtent::Head);
        EXPECT_EQ(test::RenderTokens(c.row, tokens), c.tokens) << c.row;
    }
}

TEST(NcReader, TheCallersVectorIsReusedWithoutGrowingAgain) {
    std::vector<Token> tokens;
    ReadNcRow("N10 G01 X1.25 Y-0.5 Z3 F200 (A LONGER ROW OF WORDS) ; and more", Dialect::Fanuc,
              tokens);
    const Token *storage = tokens.data();
    size_t capacity = tokens.capacity();
    ReadNcRow("G0 X1", Dialect::Fanuc, tokens);
    EXPECT_EQ(tokens.size(), 3u); // G0, a blank, X1: nothing left of the row before
    EXPECT_EQ(tokens.data(), storage);
    EXPECT_EQ(tokens.capacity(), capacity);
    ReadNcRow("", Dialect::Fanuc, tokens);
    EXPECT_TRUE(tokens.empty());
}

struct NonAsciiCase {
    const char *row;
    Dialect dialect;
    const char *marked; // the texts of the marked tokens, joined by '|'
};

TEST(NcReader, MarksEveryTokenWithABytePastAsciiOutsideCommentsAndStrings) {
    const NonAsciiCase cases[] = {
        {"N10 (\xC3\x89"
         "BAUCHE \xC3\x98"
         "12) G0 X1",
         Dialect::Fanuc, ""},
        {"N20 ; \xD0\xA4\xD1\x80\xD0\xB5\xD0\xB7\xD0\xB0 10 \xD0\xBC\xD0\xBC", Dialect::Fanuc, ""},
        {"MSG(\"Fr\xC3\xA4se\")", Dialect::Siemens, ""},
        {"G0 X1 \xC3\xA5 Y2", Dialect::Fanuc, "\xC3\xA5"},
        {"G0 X1\xA0", Dialect::Grbl, "\xA0"},
        {"N30 (\xE7\xB2\x97)", Dialect::Siemens, "(\xE7\xB2\x97)"},
        {"G0 X1 (\xE8\x8D\x92) \xC3\x98 \xC3\x98", Dialect::LinuxCnc, "\xC3\x98|\xC3\x98"},
    };
    std::vector<Token> tokens;
    for (const NonAsciiCase &c : cases) {
        ReadNcRow(c.row, c.dialect, tokens);
        std::string marked;
        for (const Token &t : tokens)
            if (t.nonAscii())
                marked += (marked.empty() ? "" : "|") + std::string(TokenText(c.row, t));
        EXPECT_EQ(marked, c.marked) << c.row;
    }
}

} // namespace
} // namespace vantor

// The motion interpreter on small programs whose figures are worked out by hand.
#include "motion/info_command.h"
#include "motion/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vantor {
namespace {

constexpr double kSkip = -1e300;

MotionFigures Interpret(const std::string &program, Dialect dialect = Dialect::Fanuc,
                        const MachineProfile &profile = MachineProfile()) {
    StringRowSource source = StringRowSource::FromText(program);
    MotionFigures f;
    EXPECT_TRUE(RunMotion(source, dialect, profile, f).ok());
    return f;
}

std::string Kinds(const MotionFigures &f) {
    std::string s;
    for (const Problem &p : f.Problems)
        s += (s.empty() ? "" : " ") + std::string(ProblemKindName(p.Kind)) + "@" +
             std::to_string(p.Row);
    return s;
}

// "X0:10 Y-10:0": the axes moved and their extents, in program units.
std::string Extents(const MotionFigures &f, const AxisExtent *ext) {
    std::string s;
    char text[80];
    for (int a = 0; a < kAxisCount; ++a) {
        if (!ext[a].Moved)
            continue;
        auto round = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; };
        std::snprintf(text, sizeof text, "%s%c%.4g:%.4g", s.empty() ? "" : " ", kAxisLetters[a],
                      round(InProgramUnits(f, a, ext[a].Min)),
                      round(InProgramUnits(f, a, ext[a].Max)));
        s += text;
    }
    return s;
}

struct Case {
    const char *name;
    Dialect dialect;
    const char *program;
    const char *extents, *feedExtents;
    double rapidLength, feedLength; // program units
    int rapid, linear, arc;
    double nominal; // seconds, or kSkip
};

const double kPi = M_PI;

// The default profile: home at 0, rapids 10000 mm/min, 5 s a tool change, no work offsets.
const Case kCases[] = {
    {"xy ccw quarter by IJ", Dialect::Fanuc, "G17 G90 G21 F100\nG0 X10 Y0\nG3 X0 Y10 I-10 J0\nM30",
     "X0:10 Y0:10", "X0:10 Y0:10", 10, 5 * kPi, 1, 0, 1, 0.06 + 5 * kPi / 100 * 60},
    {"xy cw half passes y min", Dialect::Fanuc, "G0 X10\nG2 X-10 Y0 I-10 F100\nM30",
     "X-10:10 Y-10:0", "X-10:10 Y-10:0", 10, 10 * kPi, 1, 0, 1, kSkip},
    {"xz cw is the quarter seen from +Y", Dialect::Fanuc, "G18 G0 X10\nG2 X0 Z10 I-10 K0 F100\nM30",
     "X0:10 Z0:10", "X0:10 Z0:10", 10, 5 * kPi, 1, 0, 1, kSkip},
    {"xz ccw is three quarters", Dialect::Fanuc, "G18 G0 X10\nG3 X0 Z10 I-10 K0 F100\nM30",
     "X-10:10 Z-10:10", "X-10:10 Z-10:10", 10, 15 * kPi, 1, 0, 1, kSkip},
    {"yz ccw quarter", Dialect::Fanuc, "G19 G0 Y10\nG3 Y0 Z10 J-10 K0 F100\nM30", "Y0:10 Z0:10",
     "Y0:10 Z0:10", 10, 5 * kPi, 1, 0, 1, kSkip},
    {"yz cw three quarters", Dialect::Fanuc, "G19 G0 Y10\nG2 Y0 Z10 J-10 K0 F100\nM30",
     "Y-10:10 Z-10:10", "Y-10:10 Z-10:10", 10, 15 * kPi, 1, 0, 1, kSkip},
    {"R positive: the short arc", Dialect::Fanuc, "G2 X10 Y10 R10 F100\nM30", "X0:10 Y0:10",
     "X0:10 Y0:10", 0, 5 * kPi, 0, 0, 1, 5 * kPi / 100 * 60},
    {"R negative: the long arc", Dialect::Fanuc, "G2 X10 Y10 R-10 F100\nM30", "X-10:10 Y0:20",
     "X-10:10 Y0:20", 0, 15 * kPi, 0, 0, 1, kSkip},
    {"G3 R positive", Dialect::Fanuc, "G3 X10 Y10 R10 F100\nM30", "X0:10 Y0:10", "X0:10 Y0:10", 0,
     5 * kPi, 0, 0, 1, kSkip},
    {"full circle", Dialect::Fanuc, "G0 X10\nG2 X10 Y0 I-10 F100\nM30", "X-10:10 Y-10:10",
     "X-10:10 Y-10:10", 10, 20 * kPi, 1, 0, 1, kSkip},
    {"full circle without end words", Dialect::Fanuc, "G0 X10\nG3 I-10 F100\nM30",
     "X-10:10 Y-10:10", "X-10:10 Y-10:10", 10, 20 * kPi, 1, 0, 1, kSkip},
    {"P turns", Dialect::LinuxCnc, "G0 X10\nG3 X10 Y0 I-10 P2 F100\nM2", "X-10:10 Y-10:10",
     "X-10:10 Y-10:10", 10, 40 * kPi, 1, 0, 1, kSkip},
    {"helix", Dialect::Fanuc, "G0 X10\nG3 X10 Y0 Z-5 I-10 F100\nM30", "X-10:10 Y-10:10 Z-5:0",
     "X-10:10 Y-10:10 Z-5:0", 10, std::sqrt(400 * kPi * kPi + 25), 1, 0, 1, kSkip},
    {"G91 moves", Dialect::Fanuc, "G91 G1 X10 F100\nX10\nY5\nM30", "X0:20 Y0:5", "X0:20 Y0:5", 0,
     25, 0, 3, 0, 25.0 / 100 * 60},
    {"G20 program", Dialect::Fanuc, "G20\nG0 X1\nG1 X2 F10\nM30", "X0:2", "X1:2", 1, 1, 1, 1, 0,
     25.4 / 10000 * 60 + 6},
    {"G81 G99 drills two holes", Dialect::Fanuc,
     "G0 Z10\nG90 G99 G81 X10 Y0 Z-5 R2 F100\nX20\nG80\nM30", "X0:20 Z-5:10", "Z-5:2", 52, 14, 6, 2,
     0, kSkip},
    {"G81 G98 drills two holes", Dialect::Fanuc,
     "G0 Z10\nG90 G98 G81 X10 Y0 Z-5 R2 F100\nX20\nG80\nM30", "X0:20 Z-5:10", "Z-5:2", 76, 14, 7, 2,
     0, kSkip},
    {"G81 G91 repeats", Dialect::Fanuc, "G0 Z10\nG91 G98 G81 X10 Z-7 R-8 K3 F100\nG80\nM30",
     "X0:30 Z-5:10", "Z-5:2", 109, 21, 10, 3, 0, kSkip},
    {"G81 repeats with L on linuxcnc", Dialect::LinuxCnc,
     "G0 Z10\nG91 G98 G81 X10 Z-7 R-8 L2 F100\nG80\nM2", "X0:20 Z-5:10", "Z-5:2", 76, 14, 7, 2, 0,
     kSkip},
    {"G83 G98 pecks", Dialect::Fanuc, "G0 Z10\nG98 G83 X0 Y0 Z-6 R2 Q3 F100\nG80\nM30", "Z-6:10",
     "Z-6:2", 51, 9, 7, 3, 0, kSkip},
    {"G83 G99 pecks", Dialect::Fanuc, "G0 Z10\nG99 G83 X0 Y0 Z-6 R2 Q3 F100\nG80\nM30", "Z-6:10",
     "Z-6:2", 43, 9, 7, 3, 0, kSkip},
    {"G53 in machine coordinates", Dialect::Fanuc, "G59\nG0 X10\nG53 G0 X0\nM30", "X-100:10", "",
     220, 0, 2, 0, 0, kSkip},
    {"subprogram M98 L2 after the end", Dialect::Fanuc,
     "O1000\nG0 X0 Y0\nM98 P2000 L2\nM30\nO2000\nG91 G1 X10 F100\nG90\nM99", "X0:20", "X0:20", 0,
     20, 0, 2, 0, kSkip},
    {"subprogram of linuxcnc with an argument", Dialect::LinuxCnc,
     "o100 sub\nG91 G1 X#1 F100\nG90\no100 endsub\no100 call [5]\no100 call [7]\nM2", "X0:12",
     "X0:12", 0, 12, 0, 2, 0, kSkip},
    {"parameters and a repeat", Dialect::LinuxCnc,
     "#<step> = 2.5\no1 repeat [2*2]\nG91 G1 X#<step> F100\no1 endrepeat\nG90\nM2", "X0:10",
     "X0:10", 0, 10, 0, 4, 0, kSkip},
    {"if and else", Dialect::LinuxCnc,
     "#1 = 3\no1 if [#1 GT 5]\nG1 X50 F100\no1 else\nG1 X5 F100\no1 endif\nM2", "X0:5", "X0:5", 0,
     5, 0, 1, 0, kSkip},
    {"while loop", Dialect::LinuxCnc,
     "#1 = 0\no2 while [#1 LT 3]\nG1 X[#1*10] F100\n#1 = [#1 + 1]\no2 endwhile\nM2", "X0:20",
     "X0:20", 0, 20, 0, 2, 0, kSkip},
    {"fanuc WHILE DO END", Dialect::Fanuc,
     "#1=0\nWHILE [#1 LT 3] DO1\nG1 X[#1*10] F100\n#1=#1+1\nEND1\nM30", "X0:20", "X0:20", 0, 20, 0,
     2, 0, kSkip},
    {"fanuc IF GOTO forward", Dialect::Fanuc,
     "#1=1\nIF [#1 EQ 1] GOTO 20\nG1 X50 F100\nN20 G1 X5 F100\nM30", "X0:5", "X0:5", 0, 5, 0, 1, 0,
     kSkip},
    {"fanuc IF GOTO back: a counted loop", Dialect::Fanuc,
     "#1=0\nN10 #1=#1+1\nG91 G1 X1 F100\nIF [#1 LT 3] GOTO10\nG90\nM30", "X0:3", "X0:3", 0, 3, 0, 3,
     0, kSkip},
    {"fanuc IF THEN", Dialect::Fanuc, "#1=2\nIF [#1 GT 1] THEN #2=7\nG1 X#2 F100\nM30", "X0:7",
     "X0:7", 0, 7, 0, 1, 0, kSkip},
    {"G82 without R starts at the initial level", Dialect::Fanuc,
     "G0 Z1\nG82 X2 Z-1 P500 F100\nG80\nM30", "X0:2 Z-1:1", "Z-1:1", 5, 2, 3, 1, 0,
     0.06 * 5 / 10 + 1.2 + 0.5},
    {"Siemens CR and named variables", Dialect::Siemens,
     "DEF REAL XS = 10\nG0 X=XS\nG3 X0 Y10 CR=10 F100\nM30", "X0:10 Y0:10", "X0:10 Y0:10", 10,
     5 * kPi, 1, 0, 1, kSkip},
    {"M98 of a Mach3 O number in an .ngc", Dialect::LinuxCnc,
     "M98 P1 L3\nM30\nO1 (sub)\nG91 G1 X1 F100\nG90\nM99", "X0:3", "X0:3", 0, 3, 0, 3, 0, kSkip},
};

TEST(MotionFigures, HandWorkedPrograms) {
    MachineProfile profile;
    profile.WorkOffset[5][0] = 100; // G59 X
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        MotionFigures f = Interpret(c.program, c.dialect, profile);
        EXPECT_EQ(Kinds(f), "");
        EXPECT_EQ(Extents(f, f.Extents), c.extents);
        EXPECT_EQ(Extents(f, f.FeedExtents), c.feedExtents);
        EXPECT_NEAR(InProgramUnits(f, 0, f.RapidLength), c.rapidLength, 1e-6);
        EXPECT_NEAR(InProgramUnits(f, 0, f.FeedLength), c.feedLength, 1e-6);
        EXPECT_EQ(f.RapidMoves, c.rapid);
        EXPECT_EQ(f.LinearMoves, c.linear);
        EXPECT_EQ(f.ArcMoves, c.arc);
        if (c.nominal != kSkip) {
            EXPECT_NEAR(f.NominalSeconds, c.nominal, 1e-6);
        }
        EXPECT_GE(f.AccelSeconds, f.NominalSeconds - 1e-9);
    }
}

TEST(MotionFigures, G28GoesThroughTheIntermediatePointToHome) {
    MachineProfile profile;
    profile.Home[2] = 50;
    MotionFigures f = Interpret("G0 X10 Y10 Z10\nG91 G28 Z0\nM30", Dialect::Fanuc, profile);
    EXPECT_EQ(Extents(f, f.Extents), "X0:10 Y0:10 Z10:50");
    EXPECT_NEAR(f.RapidLength, std::sqrt(1800.0) + 40, 1e-9);
    EXPECT_EQ(f.RapidMoves, 2);
    f = Interpret("G0 X10 Y10 Z10\nG90 G28 Z20\nM30", Dialect::Fanuc, profile);
    EXPECT_NEAR(f.RapidLength, std::sqrt(1800.0) + 10 + 30, 1e-9);
    EXPECT_EQ(f.RapidMoves, 3);
}

TEST(MotionFigures, WorkOffsetAndG92ShiftTheMachinePosition) {
    MachineProfile profile;
    profile.WorkOffset[1][1] = -50; // G55 Y
    profile.TravelMin[1] = -40;
    MotionFigures f = Interpret("G55 G0 X5 Y5\nM30", Dialect::Fanuc, profile);
    EXPECT_EQ(Extents(f, f.Extents), "X0:5 Y5:50"); // the start is machine 0, work Y50
    EXPECT_EQ(Kinds(f), "travel@1");                // machine Y-45
    f = Interpret("G0 X10\nG92 X0\nG0 X20\nM30");   // X20 is machine 30
    EXPECT_EQ(Extents(f, f.Extents), "X0:20");
    EXPECT_NEAR(f.RapidLength, 30, 1e-9);
}

TEST(MotionFigures, ToolsInOrderWithTheirFeedAndTime) {
    MotionFigures f = Interpret("T1 M6\nG1 X10 F100\nT2 M6\nG1 X30 F200\nT1 M6\nG1 X40 F100\nM30");
    ASSERT_EQ(f.Tools.size(), 2u);
    EXPECT_EQ(f.Tools[0].Tool, 1);
    EXPECT_EQ(f.Tools[0].FirstRow, 1);
    EXPECT_NEAR(f.Tools[0].FeedLength, 20, 1e-9);
    EXPECT_NEAR(f.Tools[0].Seconds, 12, 1e-9);
    EXPECT_EQ(f.Tools[1].Tool, 2);
    EXPECT_EQ(f.Tools[1].FirstRow, 3);
    EXPECT_NEAR(f.Tools[1].FeedLength, 20, 1e-9);
    EXPECT_NEAR(f.Tools[1].Seconds, 6, 1e-9);
    EXPECT_NEAR(f.NominalSeconds, 3 * 5 + 18, 1e-9);
}

TEST(MotionFigures, DwellInTheDialectsUnit) {
    EXPECT_NEAR(Interpret("G4 P1500\nM30").NominalSeconds, 1.5, 1e-9);
    EXPECT_NEAR(Interpret("G4 X2\nM30").NominalSeconds, 2, 1e-9);
    EXPECT_NEAR(Interpret("G4 P1.5\nM2", Dialect::LinuxCnc).NominalSeconds, 1.5, 1e-9);
    EXPECT_NEAR(Interpret("G93 G1 X10 F2\nM30").NominalSeconds, 30, 1e-9); // half a minute
    EXPECT_NEAR(Interpret("G95 S1000 G1 X10 F0.1\nM30").NominalSeconds, 6, 1e-9);
}

// Trapezoids worked out by hand at 500 mm/s^2 and the corner rule of 0.01 mm.
TEST(MotionFigures, TimeWithAcceleration) {
    EXPECT_NEAR(Interpret("G1 X10 F600\nM30").AccelSeconds, 1.02, 1e-9);
    EXPECT_NEAR(Interpret("G1 X0.1 F600\nM30").AccelSeconds, 2 * std::sqrt(50.0) / 500, 1e-9);
    EXPECT_NEAR(Interpret("G1 X10 F600\nX20\nM30").AccelSeconds, 2.02, 1e-9); // no stop on a line
    double vj = std::sqrt(500 * 0.01 * std::sqrt(0.5) / (1 - std::sqrt(0.5)));
    double one = 0.02 + (10 - vj) / 500 + (10 - 0.1 - (100 - vj * vj) / 1000) / 10;
    EXPECT_NEAR(Interpret("G1 X10 F600\nY10\nM30").AccelSeconds, 2 * one, 1e-9);
    // G61 stops at the end of every block, straight on too; LinuxCNC's G64 P rounds a corner
    // within its tolerance, here 0.1 mm, and G64 alone goes back to the profile's.
    EXPECT_NEAR(Interpret("G61 G1 X10 F600\nX20\nM30").AccelSeconds, 2 * 1.02, 1e-9);
    EXPECT_NEAR(Interpret("G61 G1 X10 F600\nG64 X20\nM30").AccelSeconds, 2.02, 1e-9);
    // Two moves of 100 mm at 50 mm/s with a square corner between: up to 50 mm/s in 2.5 mm,
    // down to the corner's speed v and, after it, the same backward.
    auto square = [](double v) {
        return 2 * (0.1 + (50 - v) / 500 + (100 - 2.5 - (2500 - v * v) / 1000) / 50);
    };
    auto corner = [](double deviation) {
        return std::sqrt(500 * deviation * std::sqrt(0.5) / (1 - std::sqrt(0.5)));
    };
    const std::string path = "G1 X100 F3000\nY100\nM2";
    EXPECT_NEAR(Interpret("G64 P0.1\n" + path, Dialect::LinuxCnc).AccelSeconds, square(corner(0.1)),
                1e-9);
    EXPECT_NEAR(Interpret("G64 P0.1\nG64\n" + path, Dialect::LinuxCnc).AccelSeconds,
                square(corner(0.01)), 1e-9);
    // A line cut in many short moves takes the time of the one line: 1000 moves of 0.01 mm
    // at 100 mm/s take what the line of 10 mm takes: up to 70.7 mm/s in 5 mm, down in 5 mm.
    std::string pieces = "G1 F6000";
    for (int i = 1; i <= 1000; ++i)
        pieces += "\nX" + std::to_string(i * 0.01);
    double whole = Interpret("G1 X10 F6000\nM30").AccelSeconds;
    EXPECT_NEAR(whole, 2 * std::sqrt(10.0 / 500), 1e-9);
    EXPECT_NEAR(Interpret(pieces + "\nM30").AccelSeconds, whole, 1e-6);
    // The same along a diagonal in X and Z, where no window of moves holds the stopping distance.
    std::string diagonal = "G1 F3000";
    for (int i = 1; i <= 3000; ++i)
        diagonal += "\nX" + std::to_string(i * 0.02) + " Z" + std::to_string(i * -0.02);
    double line = Interpret("G1 X60 Z-60 F3000\nM30").AccelSeconds;
    EXPECT_NEAR(Interpret(diagonal + "\nM30").AccelSeconds, line, 1e-6);
    // Many short segments never reach the feed rate.
    std::string zigzag;
    for (int i = 0; i < 200; ++i)
        zigzag += "G1 X" + std::to_string(i % 2) + " Y" + std::to_string(i) + " F6000\n";
    MotionFigures f = Interpret(zigzag + "M30");
    EXPECT_GT(f.AccelSeconds, 2 * f.NominalSeconds);
}

// A feed the axes cannot reach runs at the slowest axis's max_rate in both estimates.
TEST(MotionFigures, FeedAboveTheAxisRateRunsAtTheAxisRate) {
    MachineProfile profile;
    profile.MaxRate[1] = 3000; // Y: 50 mm/s
    // X alone at 10000 mm/min: 100 mm in 0.6 s (F20000 asks for 0.3 s).
    EXPECT_NEAR(Interpret("G1 X100 F20000\nM30", Dialect::Fanuc, profile).NominalSeconds, 0.6,
                1e-9);
    // Along Y the 50 mm/s of Y: 2 s for 100 mm.
    EXPECT_NEAR(Interpret("G1 Y100 F20000\nM30", Dialect::Fanuc, profile).NominalSeconds, 2, 1e-9);
    // A half circle of radius 10 in XY at Y's rate: 10 pi mm at 50 mm/s.
    EXPECT_NEAR(
        Interpret("G1 X10 F20000\nG3 X-10 R10\nM30", Dialect::Fanuc, profile).NominalSeconds,
        10.0 / (10000.0 / 60) + 10 * kPi / 50, 1e-9);
    MotionFigures f = Interpret("G1 Y100 F20000\nM30", Dialect::Fanuc, profile);
    EXPECT_NEAR(f.AccelSeconds, 2 + 50.0 / 500, 1e-9);
    // Rotary axes together: each at its 7200 deg/min, 90 deg in 0.75 s, up and down at
    // 3600 deg/s^2 (120 deg/s in 1/30 s) in the estimate with acceleration.
    f = Interpret("G0 A90 B90\nM30");
    EXPECT_NEAR(f.NominalSeconds, 0.75, 1e-9);
    EXPECT_NEAR(f.AccelSeconds, 0.75 + 120.0 / 3600, 1e-9);
    f = Interpret("G1 A90 B90 F20000\nM30");
    EXPECT_NEAR(f.NominalSeconds, 0.75, 1e-9);
    EXPECT_NEAR(f.AccelSeconds, 0.75 + 120.0 / 3600, 1e-9);
}

// An R arc from X0 Z0 to diameter 20 at Z-10: a chord of 14.14 mm in radius, R7.1 fits;
// read as X20 the chord is 22.36 mm and R7.1 is too small.
TEST(MotionFigures, LatheReadsXInDiameter) {
    // The last rapid to diameter 60 (radius 30) and Z20 is beyond the arc's bulge either way.
    const char *arc = "G0 X0 Z0\nG3 X20 Z-10 R7.1 F100\nG0 X60 Z20\nM30";
    MachineProfile lathe, mill, detect;
    lathe.Lathe = 1;
    mill.Lathe = 0;
    struct {
        const char *name;
        std::string program;
        Dialect dialect;
        const MachineProfile &profile;
        const char *problems, *extents;
    } cases[] = {
        {"profile: lathe", std::string("G94\n") + arc, Dialect::Fanuc, lathe, "", "X0:30 Z-10:20"},
        {"G96 near the top", std::string("G96 S100\nG98\n") + arc, Dialect::Fanuc, detect, "",
         "X0:30 Z-10:20"},
        {"profile: mill, G96 or not", std::string("G96 S100\nG18\n") + arc, Dialect::Fanuc, mill,
         "arc-r-too-small@4", "X0:60 Z-10:20"},
        {"no sign of a lathe", std::string("G18\n") + arc, Dialect::Fanuc, detect,
         "arc-r-too-small@3", "X0:60 Z-10:20"},
        {"LinuxCNC G7", std::string("G7 G18\n") + arc, Dialect::LinuxCnc, detect, "",
         "X0:30 Z-10:20"},
        {"LinuxCNC G8", std::string("G7 G18\nG8\n") + arc, Dialect::LinuxCnc, detect,
         "arc-r-too-small@4", "X0:60 Z-10:20"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MotionFigures f = Interpret(c.program, c.dialect, c.profile);
        EXPECT_EQ(Kinds(f), c.problems);
        EXPECT_EQ(Extents(f, f.Extents), c.extents);
    }
}

// On a lathe G99 is a feed per revolution, G96 a cutting speed up to the G50 limit, and the
// turret changes tools on its T word.
TEST(MotionFigures, LatheFeedPerRevolutionAndTools) {
    MachineProfile lathe;
    lathe.Lathe = 1;
    lathe.ToolChangeSeconds = 0;
    // 1000 turns a minute at 0.1 mm a turn: 100 mm/min, 10 mm in 6 s.
    MotionFigures f =
        Interpret("T0101\nG97 S1000 M3\nG99 G1 X40 F0.1\nZ-10\nM30", Dialect::Fanuc, lathe);
    EXPECT_NEAR(f.NominalSeconds, 12 + 6, 1e-9); // X40 is 20 mm of radius
    ASSERT_EQ(f.Tools.size(), 1u);
    EXPECT_EQ(f.Tools[0].Tool, 1);
    EXPECT_EQ(f.Tools[0].FirstRow, 1);
    // 100 m/min at a diameter of 20 mm: 1591.5 turns; at 0.2 mm a turn, 10 mm in 1.885 s.
    f = Interpret("G0 X20 Z0\nG50 S3000\nG96 S100 M3\nG99 G1 Z-10 F0.2\nM30", Dialect::Fanuc,
                  lathe);
    double turns = 100000 / (kPi * 20);
    double rapid = 10.0 / 10000 * 60; // X20: 10 mm at the rapid rate
    EXPECT_NEAR(f.NominalSeconds, rapid + 10 / (0.2 * turns) * 60, 1e-9);
    // The G50 limit holds where the diameter is small: 10 mm at 0.2 mm a turn, 500 turns.
    f = Interpret("G0 X2 Z0\nG50 S500\nG96 S100 M3\nG99 G1 Z-10 F0.2\nM30", Dialect::Fanuc, lathe);
    EXPECT_NEAR(f.NominalSeconds, rapid / 10 + 10 / (0.2 * 500) * 60, 1e-9);
    // T2 after T0101: a second tool, at its row.
    f = Interpret("T0101\nG97 S1000\nG99 G1 X40 F0.1\nT0202\nZ-10\nM30", Dialect::Fanuc, lathe);
    ASSERT_EQ(f.Tools.size(), 2u);
    EXPECT_EQ(f.Tools[1].Tool, 2);
    EXPECT_EQ(f.Tools[1].FirstRow, 4);
}

// Read in slices of any size, a program gives the figures of one whole run: the state of
// loops, calls, the planner and the problems carries over from slice to slice.
TEST(MotionFigures, ASliceAtATimeGivesTheFiguresOfOneRun) {
    const std::string program = "%\nO1\nG0 X0 Y0\n#1 = 0\nWHILE [#1 LT 5] DO1\nM98 P10\n"
                                "#1 = #1 + 1\nEND1\nG1 X5 Y5 F0\nG2 X10 Y0 R2\nM30\n"
                                "O10\nG1 X[#1 * 2] Y#1 F300\nG3 X0 Y0 R20\nM99\n%\n";
    MotionFigures whole = Interpret(program);
    ASSERT_FALSE(whole.Problems.empty());
    for (int64_t rows : {1, 2, 3, 7, 1000}) {
        SCOPED_TRACE(rows);
        MotionRun run(std::make_unique<StringRowSource>(StringRowSource::FromText(program)),
                      Dialect::Fanuc, MachineProfile());
        int steps = 1;
        while (!run.Step(rows))
            ++steps;
        EXPECT_TRUE(run.Done());
        EXPECT_TRUE(run.Result().ok());
        EXPECT_EQ(InfoJson("p.nc", run.Figures()), InfoJson("p.nc", whole));
        if (rows == 1) {
            EXPECT_GE(steps, whole.Rows);
        }
    }
}

struct CheckCase {
    const char *name;
    Dialect dialect;
    const char *trips, *sound;
    const char *problems; // of the first program
};

const CheckCase kChecks[] = {
    {"arc end off the circle", Dialect::Fanuc, "G0 X10\nG2 X0 Y10.1 I-10 F100\nM30",
     "G0 X10\nG2 X0 Y10.004 I-10 F100\nM30", "arc-radius@2"},
    {"small arc off by more than 0.1 %", Dialect::Fanuc, "G0 X1\nG3 X0 Y1.02 I-1 F100\nM30",
     "G0 X100\nG3 X0 Y100.04 I-100 F100\nM30", "arc-radius@2"},
    {"inch arc tolerance", Dialect::Fanuc, "G20\nG0 X1\nG3 X0 Y1.003 I-1 F10\nM30",
     "G20\nG0 X1\nG3 X0 Y1.0001 I-1 F10\nM30", "arc-radius@3"},
    {"R smaller than half the chord", Dialect::Fanuc, "G2 X10 R4 F100\nM30", "G2 X10 R5 F100\nM30",
     "arc-r-too-small@1"},
    {"feed move without F", Dialect::Fanuc, "G1 X10\nM30", "G1 X10 F100\nM30", "no-feed@1"},
    {"F0", Dialect::Fanuc, "G1 X10 F0\nM30", "G0 X10 F0\nM30", "no-feed@1"},
    {"canned cycle without F", Dialect::Fanuc, "G81 X1 Z-1 R1\nG80\nM30",
     "G81 X1 Z-1 R1 F50\nG80\nM30", "no-feed@1"},
    {"beyond the travel", Dialect::Fanuc, "G0 X1500\nM30", "G0 X500\nM30", "travel@1"},
    {"arc bulging beyond the travel", Dialect::Fanuc, "G0 X990\nG3 X990 Y0 I10 F100\nG0 X0\nM30",
     "G0 X100\nG3 X100 Y0 I-500 F100\nG0 X0\nM30", "travel@2"},
    {"unknown G code", Dialect::Fanuc, "G7.7 X1\nM30", "G54 X1\nM30", "unknown-code@1"},
    {"unknown M code", Dialect::LinuxCnc, "M405\nM2", "M5\nM2", "unknown-code@1"},
    {"two motion codes in a block", Dialect::Fanuc, "G0 G1 X1 F100\nM30", "G0 G90 X1\nM30",
     "modal-group@1"},
    {"two planes in a block", Dialect::Fanuc, "G17 G18\nM30", "G17 G21\nM30", "modal-group@1"},
    {"two spindle codes in a block", Dialect::Fanuc, "M3 M5\nM30", "M3 M8\nM30", "modal-group@1"},
    {"no program end", Dialect::Fanuc, "G0 X1", "G0 X1\nM2", "no-end@0"},
    {"a tape closed by %", Dialect::LinuxCnc, "%\nG0 X1", "%\nG0 X1\n%", "no-end@0"},
    {"subprogram not in the file", Dialect::Fanuc, "M98 P9999\nM30", "M98 P9999\nM30\nO9999\nM99",
     "unbalanced@1"},
    {"if without endif", Dialect::LinuxCnc, "o1 if [1]\nG0 X1\nM2",
     "o1 if [1]\nG0 X1\no1 endif\nM2", "unbalanced@1"},
    {"GOTO a block that is not there", Dialect::Fanuc, "GOTO 99\nM30", "GOTO 99\nG0 X1\nN99 M30",
     "unbalanced@1"},
    {"END without WHILE", Dialect::Fanuc, "END1\nM30", "WHILE [0 GT 1] DO1\nG0 X1\nEND1\nM30",
     "unbalanced@1"},
    {"a WHILE that never ends", Dialect::Fanuc, "WHILE [1 GT 0] DO1\nG0 X1\nM30",
     "#1=0\nWHILE [#1 LT 1] DO1\n#1=#1+1\nEND1\nM30", "unbalanced@1"},
    {"endsub without sub", Dialect::LinuxCnc, "o9 endsub\nM2", "o9 sub\no9 endsub\nM2",
     "unbalanced@1"},
    {"sub without endsub", Dialect::LinuxCnc, "o9 sub\nG0 X1\nM2", "o9 sub\nG0 X1\no9 endsub\nM2",
     "unbalanced@1"},
    {"a safe start block cancels the cycle beside G0", Dialect::Fanuc, "G0 G1 G80 X1 F100\nM30",
     "G00 G17 G40 G49 G54 G80 G90 G98\nM30", "modal-group@1"},
    {"a file of subprograms alone needs no end", Dialect::LinuxCnc,
     "o<a> sub\nG0 X1\no<a> endsub\no<a> call\n", "o<a> sub\nG0 X1\no<a> endsub\n", "no-end@0"},
    {"M99 ends a subprogram file", Dialect::Fanuc, "O100\nG0 X1\n", "O100\nG0 X1\nM99\n",
     "no-end@0"},
    {"a value that cannot be worked out", Dialect::LinuxCnc, "G0 X#<unset>\nM2",
     "#<set> = 1\nG0 X#<set>\nM2", "not-evaluated@1"},
    {"a character past ASCII in a word", Dialect::Fanuc, "G0 X1\nG0 Y1 \xC3\xA5\nM30",
     "G0 X1 (\xC3\x85)\nG0 Y1 ; \xD0\xA4\xD1\x80\xD0\xB5\xD0\xB7\xD0\xB0\nM30", "non-ascii@2"},
    {"a parenthesis that is no comment on siemens", Dialect::Siemens, "G0 X1 (\xE7\xB2\x97)\nM30",
     "G0 X1 ; \xE7\xB2\x97\nM30", "non-ascii@1"},
    {"a Latin-1 byte before the end", Dialect::Grbl, "G0 X1\xA0\nM30", "G0 X1 (\xA0)\nM30",
     "non-ascii@1"},
};

TEST(MotionChecks, EachTripsOnItsProgramAndNotOnTheSoundOne) {
    MachineProfile profile;
    profile.TravelMin[0] = -1000;
    profile.TravelMax[0] = 1000;
    for (const CheckCase &c : kChecks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Kinds(Interpret(c.trips, c.dialect, profile)), c.problems);
        EXPECT_EQ(Kinds(Interpret(c.sound, c.dialect, profile)), "");
    }
}

TEST(MotionChecks, MessagesSayWhatToFix) {
    MotionFigures f = Interpret("G0 X10\nG2 X0 Y10.1 I-10 F100\nM30");
    ASSERT_EQ(f.Problems.size(), 1u);
    EXPECT_EQ(
        f.Problems[0].Message,
        "the arc's end radius 10.1 mm differs from its start radius 10 mm by 0.1 mm: correct the "
        "end point or the centre (IJ)");
}

TEST(MotionRun, YieldStopsTheRun) {
    std::string program;
    for (int i = 0; i < 3 * kYieldRows; ++i)
        program += "G1 X" + std::to_string(i % 7) + " F100\n";
    int calls = 0;
    StringRowSource source = StringRowSource::FromText(program);
    MotionFigures f;
    ASSERT_TRUE(
        RunMotion(source, Dialect::Fanuc, MachineProfile(), f, [&](const MotionFigures &now) {
            ++calls;
            EXPECT_EQ(now.Rows, kYieldRows);
            return true;
        }).ok());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(f.Stopped);
    EXPECT_EQ(f.Rows, kYieldRows);
    EXPECT_EQ(Kinds(f), ""); // no end is not claimed of a stopped run
}

class TempDir : public ::testing::Test {
  protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vantor_motion_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string &name, const std::string &text) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

using FileSource = TempDir;

TEST_F(FileSource, StreamsRowsAndGoesBackToAMark) {
    std::string longRow(3 << 20, 'X'); // longer than the read buffer
    std::string path = Write("p.nc", "G0 X1\r\n" + longRow + "\nlast");
    FileRowSource s;
    ASSERT_TRUE(s.Open(path).ok());
    std::string_view row;
    ASSERT_TRUE(s.NextRow(row));
    EXPECT_EQ(row, "G0 X1");
    uint64_t mark = s.Mark();
    ASSERT_TRUE(s.NextRow(row));
    EXPECT_EQ(row.size(), longRow.size());
    ASSERT_TRUE(s.NextRow(row));
    EXPECT_EQ(row, "last");
    EXPECT_FALSE(s.NextRow(row));
    s.Seek(mark);
    ASSERT_TRUE(s.NextRow(row));
    EXPECT_EQ(row.size(), longRow.size());
    s.Seek(0);
    ASSERT_TRUE(s.NextRow(row));
    EXPECT_EQ(row, "G0 X1");
}

using MachineProfileFile = TempDir;

TEST_F(MachineProfileFile, WrittenWithDefaultsAndReadBack) {
    std::string path = (dir / "MACHINE.INI").string();
    MachineProfile p;
    ASSERT_TRUE(LoadOrCreateMachineProfile(path, p).ok());
    ASSERT_TRUE(std::filesystem::exists(path));
    MachineProfile q;
    q.RapidRate = 1;
    ASSERT_TRUE(ReadMachineProfile(path, q).ok());
    EXPECT_EQ(MachineProfileText(q), MachineProfileText(MachineProfile()));
    Write("edited.ini", "# mine\nrapid_rate = 20000\nhome.Z = 50\nG55.Y = -12.5\n");
    ASSERT_TRUE(ReadMachineProfile((dir / "edited.ini").string(), q).ok());
    EXPECT_EQ(q.RapidRate, 20000);
    EXPECT_EQ(q.Home[2], 50);
    EXPECT_EQ(q.WorkOffset[1][1], -12.5);
    Write("bad.ini", "rapid_rate = 1\nspeed = 2\n");
    Status st = ReadMachineProfile((dir / "bad.ini").string(), q);
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.Reason, "line 2: unknown key speed");
    Write("bad2.ini", "home.Q = 1\n");
    EXPECT_FALSE(ReadMachineProfile((dir / "bad2.ini").string(), q).ok());
    Write("bad3.ini", "home.X = fast\n");
    EXPECT_FALSE(ReadMachineProfile((dir / "bad3.ini").string(), q).ok());
}

using InfoCommand = TempDir;

TEST_F(InfoCommand, ListsACharacterPastAsciiOutsideACommentWithItsRow) {
    std::string path = Write("program.nc", "G21 G90 (\xC3\x89"
                                           "BAUCHE \xC3\x98"
                                           "12)\nG0 X10 \xC3\x98"
                                           "12\nM30\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunInfoCommand({path, "--json"}, "", out, err), 1);
    // The comment of row 1 is no problem; the word after X10 on row 2 is.
    EXPECT_NE(out.str().find("\"problems\":[{\"row\":2,\"kind\":\"non-ascii\""), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("\"row\":1,"), std::string::npos) << out.str();
}

TEST_F(InfoCommand, JsonFieldsAndExitCodes) {
    std::string path = Write("part.nc", "G21 G90\nT1 M6\nG0 X10 Y0\nG3 X0 Y10 I-10 F100\nM30\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunInfoCommand({path, "--json"}, "", out, err), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(
        out.str(),
        "{\"file\":\"" + path +
            "\",\"dialect\":\"fanuc\",\"units\":\"mm\",\"rows\":5,"
            "\"extents\":{\"X\":[0,10],\"Y\":[0,10]},\"feed_extents\":{\"X\":[0,10],\"Y\":[0,10]},"
            "\"length\":{\"rapid\":10,\"feed\":15.707963},\"moves\":{\"rapid\":1,\"linear\":0,"
            "\"arc\":1},"
            "\"time\":{\"nominal_s\":14.484778,\"accel_s\":14.705993},"
            "\"tools\":[{\"tool\":1,\"first_row\":2,\"feed_length\":15.707963,\"seconds\":9.424778}"
            "],"
            "\"problems\":[]}\n");
    std::string bad = Write("bad.nc", "G1 X1\n");
    out.str("");
    EXPECT_EQ(RunInfoCommand({bad, "--json"}, "", out, err), 1);
    EXPECT_NE(out.str().find("\"problems\":[{\"row\":1,\"kind\":\"no-feed\""), std::string::npos);
    EXPECT_NE(out.str().find("{\"row\":0,\"kind\":\"no-end\""), std::string::npos);
    out.str("");
    EXPECT_EQ(RunInfoCommand({(dir / "missing.nc").string()}, "", out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find((dir / "missing.nc").string() + ": cannot open: "), std::string::npos);
    err.str("");
    EXPECT_EQ(RunInfoCommand({path, "--dialect", "nonesuch"}, "", out, err), 2);
    EXPECT_NE(err.str().find("unknown dialect nonesuch"), std::string::npos);
    // --machine: its rapid rate halves the rapid time.
    std::string machine = Write("m.ini", "rapid_rate = 5000\n");
    out.str("");
    EXPECT_EQ(RunInfoCommand({path, "--machine", machine, "--json"}, "", out, err), 0);
    EXPECT_NE(out.str().find("\"nominal_s\":14.544778"), std::string::npos);
    std::string broken = Write("broken.ini", "rapid = 1\n");
    EXPECT_EQ(RunInfoCommand({path, "--machine", broken}, "", out, err), 2);
    // The home profile is read when it exists.
    out.str("");
    EXPECT_EQ(RunInfoCommand({path, "--json"}, machine, out, err), 0);
    EXPECT_NE(out.str().find("\"nominal_s\":14.544778"), std::string::npos);
}

TEST_F(InfoCommand, SubprogramInAFileBesideTheProgram) {
    std::string path = Write("main.nc", "G0 X1\nM98 P1234 L2\nM98 P77\nM30\n");
    Write("O1234", "O1234\nG91 G1 X5 F100\nG90\nM99\n");
    Write("O0077.nc", "O77\nG1 Y3 F0\n"); // F0, and no M99: its end returns
    std::ostringstream out, err;
    EXPECT_EQ(RunInfoCommand({path, "--json"}, "", out, err), 1);
    EXPECT_NE(out.str().find("\"rows\":4,\"extents\":{\"X\":[0,11],\"Y\":[0,3]}"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("\"problems\":[{\"row\":3,\"kind\":\"no-feed\""), std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("unbalanced"), std::string::npos);
}

TEST_F(InfoCommand, DialectFromTheFileAndUnitsInInch) {
    std::string path = Write("part.ngc", "g20\ng0 x1\ng1 x3 f10\nm2\n");
    std::ostringstream out, err;
    EXPECT_EQ(RunInfoCommand({path, "--json"}, "", out, err), 0);
    EXPECT_NE(out.str().find("\"dialect\":\"linuxcnc\",\"units\":\"inch\""), std::string::npos);
    EXPECT_NE(out.str().find("\"extents\":{\"X\":[0,3]}"), std::string::npos);
    EXPECT_NE(out.str().find("\"length\":{\"rapid\":1,\"feed\":2}"), std::string::npos);
}

#ifdef VANTOR_CORPUS_DIR
// Every program of the corpus runs through; the problems are listed in the run's output.
// The corpus's turning program: its R arcs are sound once X is read as a diameter.
TEST(MotionCorpus, TheLatheProgramReadsXInDiameter) {
    std::ostringstream out, err;
    int rc = RunInfoCommand({std::string(VANTOR_CORPUS_DIR) + "/haas_O58215_lathe.nc", "--json"},
                            "", out, err);
    EXPECT_EQ(rc, 0) << out.str();
    EXPECT_NE(out.str().find("\"problems\":[]"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("\"X\":[0,2.5]"), std::string::npos) << out.str(); // X5. in radius
    EXPECT_NE(out.str().find("\"tools\":[{\"tool\":1,\"first_row\":7"), std::string::npos)
        << out.str();
}

TEST(MotionCorpus, EveryProgramRunsThrough) {
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(VANTOR_CORPUS_DIR)) {
        if (entry.path().filename() == "SOURCES.md")
            continue;
        std::ostringstream out, err;
        int rc = RunInfoCommand({entry.path().string(), "--json"}, "", out, err);
        EXPECT_TRUE(rc == 0 || rc == 1) << entry.path() << err.str();
        EXPECT_EQ(out.str().rfind("{\"file\":", 0), 0u) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 10);
}
#endif

} // namespace
} // namespace vantor

namespace vantor {
namespace {

std::vector<Move> Moves(const std::string &program) {
    StringRowSource source = StringRowSource::FromText(program);
    MotionFigures f;
    std::vector<Move> moves;
    EXPECT_TRUE(RunMotion(source, Dialect::Fanuc, MachineProfile(), f, {}, [&](const Move &m) {
                    moves.push_back(m);
                }).ok());
    return moves;
}

TEST(MotionMoves, EachMoveComesWithItsRowKindToolAndWorkCoordinates) {
    std::vector<Move> m = Moves("%\nO1\nT3 M6\nG90 G54 G0 X10 Y0 Z5\nG1 Z-1 F100\n"
                                "G3 X0 Y10 I-10 J0\nG2 X10 Y0 R10\nG53 G0 Z0\nM30\n%\n");
    ASSERT_EQ(m.size(), 5u);
    EXPECT_EQ(m[0].Kind, MoveKind::Rapid);
    EXPECT_EQ(m[0].Row, 4);
    EXPECT_EQ(m[0].Tool, 3);
    EXPECT_DOUBLE_EQ(m[0].To[0], 10);
    EXPECT_DOUBLE_EQ(m[0].To[2], 5);
    EXPECT_EQ(m[1].Kind, MoveKind::Feed);
    EXPECT_DOUBLE_EQ(m[1].From[2], 5);
    EXPECT_DOUBLE_EQ(m[1].To[2], -1);
    EXPECT_EQ(m[2].Kind, MoveKind::Arc);
    EXPECT_EQ(m[2].Row, 6);
    EXPECT_NEAR(m[2].Center[0], 0, 1e-9);
    EXPECT_NEAR(m[2].Center[1], 0, 1e-9);
    EXPECT_NEAR(m[2].Sweep, M_PI / 2, 1e-9); // counter-clockwise
    EXPECT_EQ(m[3].Kind, MoveKind::Arc);
    EXPECT_NEAR(m[3].Sweep, -M_PI / 2, 1e-9); // clockwise back
    EXPECT_TRUE(m[4].Machine);
    EXPECT_FALSE(m[3].Machine);
    EXPECT_EQ(m[4].Row, 8);
}

TEST(MotionMoves, ArcsInTheXzAndYzPlanesNameTheirAxes) {
    std::vector<Move> xz = Moves("G90 G18 G0 X10 Y0 Z0\nG2 X0 Z10 I-10 K0 F100\nM30\n");
    ASSERT_EQ(xz.size(), 2u);
    EXPECT_EQ(xz[1].P, 2); // G18: Z first, then X
    EXPECT_EQ(xz[1].Q, 0);
    std::vector<Move> yz = Moves("G90 G19 G0 Y10 Z0\nG3 Y0 Z10 J-10 K0 F100\nM30\n");
    ASSERT_EQ(yz.size(), 2u);
    EXPECT_EQ(yz[1].P, 1);
    EXPECT_EQ(yz[1].Q, 2);
    EXPECT_GT(yz[1].Sweep, 0);
}

TEST(MotionMoves, ACannedCycleGivesTheMovesItMakes) {
    std::vector<Move> m = Moves("G90 G0 X0 Y0 Z10\nG99 G81 X5 Y0 Z-2 R1 F100\nX10\nG80\nM30\n");
    int feeds = 0, rows3 = 0;
    for (const Move &mv : m) {
        feeds += mv.Kind == MoveKind::Feed;
        rows3 += mv.Row == 3;
    }
    EXPECT_EQ(feeds, 2); // one plunge per hole
    EXPECT_GE(rows3, 3); // to the hole, down and back up
}

} // namespace
} // namespace vantor

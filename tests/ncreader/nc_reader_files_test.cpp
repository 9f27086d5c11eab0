// Whole programs: the dialect each file is taken for, and the words of small programs of
// each dialect written after their makers' public manuals (fixtures/).
#include "ncreader/nc_reader.h"
#include "render_tokens.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vantor {
namespace {

std::vector<std::string> RowsOf(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> rows;
    std::string row;
    while (std::getline(in, row)) {
        if (!row.empty() && row.back() == '\r')
            row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

Dialect DetectFile(const std::filesystem::path &file) {
    std::vector<std::string> rows = RowsOf(file);
    if (rows.size() > kDialectDetectRows)
        rows.resize(kDialectDetectRows);
    std::vector<std::string_view> views(rows.begin(), rows.end());
    return DetectDialect(file.filename().string(), views);
}

TEST(DetectDialect, FromTheExtensionAndTheFirstRows) {
    struct Case {
        std::string_view file;
        std::vector<std::string_view> rows;
        Dialect dialect;
    } cases[] = {
        {"token.nc", {"%", "O1234", "G0 X1 Y2", "M30"}, Dialect::Fanuc},
        {"token.nc", {}, Dialect::Fanuc},
        {"token.nc", {"(O100 SUB IN A COMMENT)", "G0 X1"}, Dialect::Fanuc},
        {"token.nc", {"o100 sub", "G0 X1", "o100 endsub"}, Dialect::LinuxCnc},
        {"token.nc", {"O<probe> call [1]"}, Dialect::LinuxCnc},
        {"token.tap", {"#<depth> = 2", "G1 Z-#<depth>"}, Dialect::LinuxCnc},
        {"token.ngc", {"G0 X1"}, Dialect::LinuxCnc},
        {"token.gcode", {"g21 g90", "g0 x0 y0"}, Dialect::LinuxCnc},
        {"PART.MPF", {"G0 X1"}, Dialect::Siemens},
        {"sub.spf", {}, Dialect::Siemens},
        {"token.nc", {"N10 R1=5", "N20 X=R1"}, Dialect::Siemens},
        {"token.nc", {"G0 X1", "GOTOF ENDE"}, Dialect::Siemens},
        {"token.nc", {"; R1=5 in a comment", "G0 X1"}, Dialect::Fanuc},
        {"token.nc", {"%_N_PART_MPF"}, Dialect::Siemens},
        {"plate.txt", {"0 BEGIN PGM PART MM", "1 L X+0 R0 FMAX"}, Dialect::Heidenhain},
        {"token.h", {"1 L X+0 Y+0 R0 FMAX", "2 TOOL CALL 1 Z S5000"}, Dialect::Heidenhain},
        {"header.h", {"#include <stdio.h>", "int main(void);"}, Dialect::Fanuc},
        {"job.nc", {"$H", "G0 X1"}, Dialect::Grbl},
        {"job.nc", {"(made for GRBL 1.1)", "G0 X1"}, Dialect::Grbl},
        {"dir.mpf/token.nc", {"G0 X1"}, Dialect::Fanuc},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DialectName(DetectDialect(c.file, c.rows)), DialectName(c.dialect)) << c.file;
}

TEST(DetectDialect, TheCorpusProgramsAreTakenForTheirControls) {
    struct Prefix {
        std::string_view prefix;
        Dialect dialect;
    } prefixes[] = {
        {"aptpost_heidenhain", Dialect::Heidenhain},
        {"cead_sinumerik", Dialect::Siemens},
        {"linuxcnc_", Dialect::LinuxCnc},
        {"lagun_", Dialect::LinuxCnc},
        {"asyncgcode_", Dialect::LinuxCnc},
        {"blendercam_Spiral", Dialect::Grbl},
        {"blendercam_Parallel", Dialect::Grbl},
        {"haas_", Dialect::Fanuc},
        {"cnctraining_", Dialect::Fanuc},
        {"selyaev_", Dialect::Fanuc},
        {"versabuilt_", Dialect::Fanuc},
        {"sprayer_", Dialect::Fanuc},
        {"okuma_", Dialect::Fanuc},
    };
    int checked = 0;
    for (const auto &entry : std::filesystem::directory_iterator(VANTOR_CORPUS_DIR)) {
        std::string name = entry.path().filename().string();
        for (const Prefix &p : prefixes) {
            if (name.rfind(p.prefix, 0) != 0)
                continue;
            ++checked;
            EXPECT_EQ(DialectName(DetectFile(entry.path())), DialectName(p.dialect)) << name;
        }
    }
    EXPECT_GT(checked, 35);
    EXPECT_EQ(DetectFile(std::filesystem::path(VANTOR_NCREADER_FIXTURES) / "siemens_pocket.mpf"),
              Dialect::Siemens);
    EXPECT_EQ(DetectFile(std::filesystem::path(VANTOR_NCREADER_FIXTURES) / "heidenhain_plate.h"),
              Dialect::Heidenhain);
}

// The words of every row of a fixture, as WordsOf writes them.
void ExpectWordsOfFile(const char *file, Dialect dialect,
                       const std::vector<std::string_view> &expected) {
    std::vector<std::string> rows = RowsOf(std::filesystem::path(VANTOR_NCREADER_FIXTURES) / file);
    ASSERT_EQ(rows.size(), expected.size()) << file;
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(test::WordsOf(rows[i], dialect), expected[i])
            << file << ':' << i + 1 << ": " << rows[i];
}

TEST(NcReaderFiles, SiemensProgramWithParametersLabelsAndStrings) {
    ExpectWordsOfFile("siemens_pocket.mpf", Dialect::Siemens,
                      {
                          "", // %_N_POCKET_MPF
                          "", // ;$PATH=/_N_MPF_DIR
                          "", // ; Pocket with R parameters, labels and a counted loop
                          "G17 G54 G90 G71", // N10 G17 G54 G90 G71
                          "T? D1",           // N20 T="BALL_MILL_8MM" D1
                          "M6",              // N30 M6
                          "S3000 M3",        // N40 S3000 M3
                          "",                // N50 R1=5 R2=-2.5 R3 = 0
                          "G0 X10 Y20.5 Z?", // N60 G0 X10 Y=20.5 Z=R1
                          "G1 Z? F200",      // N70 G1 Z=R2 F200
                          "",                // LOOP1: R3=R3+1
                          "G91 X? Y5",       // N80 G91 X=IC(10) Y5
                          "G90 X? Y-7.25",   // N90 G90 X=R3*2 Y-7.25
                          "G2 X30 Y20",      // N100 G2 X30 Y20 CR=10
                          "",                // N110 IF R3<4 GOTOB LOOP1
                          "",                // N120 GOTOF ENDE
                          "X99",             // N130 X99 ; never reached
                          "G0 Z?",           // ENDE: G0 Z=R1+50
                          "",                // N140 MSG("DONE; CHECK PART")
                          "M30",             // N150 M30
                      });
}

TEST(NcReaderFiles, HeidenhainConversationalProgram) {
    ExpectWordsOfFile("heidenhain_plate.h", Dialect::Heidenhain,
                      {
                          "",               // 0 BEGIN PGM PLATE MM
                          "X+0 Y+0 Z-20",   // 1 BLK FORM 0.1 Z X+0 Y+0 Z-20
                          "X+100 Y+80 Z+0", // 2 BLK FORM 0.2 X+100 Y+80 Z+0
                          "S5000",          // 3 TOOL CALL 1 Z S5000
                          "",               // 4 * - CONTOUR
                          "Z+100 M3",       // 5 L Z+100 R0 FMAX M3
                          "",               // 6 Q1 = 10
                          "",               // 7 Q2 = Q1 + 2.5
                          "X-5 Y-5",        // 8 L X-5 Y-5 R0 FMAX
                          "Z-2 F500",       // 9 L Z-2 F500
                          "X+10 Y+10 F300", // 10 L X+10 Y+10 RL F300
                          "IX+80",          // 11 L IX+80
                          "X+90 Y+40",      // 12 CC X+90 Y+40
                          "X+90 Y+70",      // 13 C X+90 Y+70 DR+
                          "X+10 Y+70",      // 14 L X+10 Y+70
                          "R5",             // 15 RND R5
                          "Y+10",           // 16 L Y+10
                          "IY-10 IZ- 1.5",  // 17 L IY-10 IZ - 1.5 R0 FMAX
                          "X? Y?",          // 18 L X+Q1 Y+Q2
                          "",               // 19 CYCL DEF 200 DRILLING ~
                          "",               //    Q200=+2 ;SET-UP CLEARANCE ~
                          "",               //    Q201=-10 ;DEPTH
                          "",               // 20 FN 0: Q3 = +3
                          "",               // 21 LBL 1
                          "",               // 22 CALL LBL 1 REP 2
                          "Z+100 M2",       // 23 L Z+100 R0 FMAX M2
                          "",               // 24 END PGM PLATE MM
                      });
}

} // namespace
} // namespace vantor

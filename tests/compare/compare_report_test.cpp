// The report file byte for byte (pieces of 35 for long lines, one line for an empty line,
// texts ending at LF or CR LF), all records or the differences only, and reading it back.
#include "compare/compare_internal.h"
#include "tests/compare/compare_fixture.h"

#include <unistd.h>

namespace vantor::testing {
namespace {

const std::vector<std::string> kLines1 = {
    "N10 G00 X0 Y0",
    "N20 G01 X1.2345 Y2.3456 Z-0.5 F100 (ROUGH PASS ALONG THE OUTER EDGE)",
    "",
    "N30 X5",
    "N40 (DELETED LINE WITH A COMMENT LONGER THAN THIRTY-FIVE)",
    "N50 M30",
};
const std::vector<std::string> kLines2 = {
    "N10 G00 X0 Y0",
    "N20 G01 X1.2345 Y2.3456 Z-0.5 F200",
    "",
    "N30 X5",
    "N50 M30",
    "N60 (INSERTED LINE AT THE END OF FILE 2, LONG ENOUGH FOR THREE PIECES OF TEXT)",
};

const char *const kHeading =
    "  left.nc                                    right.nc                           ";

// Kind and line of every report line of the records.
const std::vector<std::pair<char, std::string>> kRecordLines = {
    {'S', "N10 G00 X0 Y0                       <===> N10 G00 X0 Y0                       "},
    {'M', "N20 G01 X1.2345 Y2.3456 Z-0.5 F100  <MOD> N20 G01 X1.2345 Y2.3456 Z-0.5 F200  "},
    {'M', "(ROUGH PASS ALONG THE OUTER EDGE)         "},
    {'S', "                                    <===> "},
    {'S', "N30 X5                              <===> N30 X5                              "},
    {'D', "N40 (DELETED LINE WITH A COMMENT LO <-INS "},
    {'D', "NGER THAN THIRTY-FIVE)                    "},
    {'S', "N50 M30                             <===> N50 M30                             "},
    {'I', "                                    DEL-> N60 (INSERTED LINE AT THE END OF FI"},
    {'I', "                                          LE 2, LONG ENOUGH FOR THREE PIECES "},
    {'I', "                                          OF TEXT)                            "},
};

std::string Join(const std::vector<std::string> &lines, const std::string &end) {
    std::string text;
    for (const std::string &line : lines)
        text += line + end;
    return text;
}

struct ReportCase {
    const char *name;
    const char *lineEnd; // of both compared files
    bool differencesOnly;
};

bool CrLf(const ReportCase &c) { return std::string(c.lineEnd) == "\r\n"; }

// In CR LF files the empty line after the changed one does not count as a match.
const char *ExpectedRows(const ReportCase &c) {
    return CrLf(c) ? "S 1 1 | M 2 2 | M 3 3 | S 4 4 | D 5 - | S 6 5 | I - 6"
                   : "S 1 1 | M 2 2 | S 3 3 | S 4 4 | D 5 - | S 6 5 | I - 6";
}

std::vector<std::string> ExpectedLines(const ReportCase &c) {
    std::vector<std::string> lines = {kHeading, "", ""};
    for (auto [kind, line] : kRecordLines) {
        if (CrLf(c) && line == "                                    <===> ") {
            kind = kModified;
            line = "                                    <MOD> ";
        }
        if (!c.differencesOnly || kind != kSame)
            lines.push_back(line);
    }
    return lines;
}

class ReportFile : public CompareTest, public ::testing::WithParamInterface<ReportCase> {
  protected:
    void SetUp() override {
        CompareTest::SetUp();
        char cwd[4096];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        previousDir = cwd;
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        files.File1 = "left.nc";
        files.File2 = "right.nc";
    }
    void TearDown() override {
        ResetCompareState();
        ASSERT_EQ(::chdir(previousDir.c_str()), 0);
        CompareTest::TearDown();
    }
    std::string previousDir;
};

TEST_P(ReportFile, ByteForByte) {
    const ReportCase &c = GetParam();
    ASSERT_EQ(Run(Join(kLines1, c.lineEnd), Join(kLines2, c.lineEnd)), 0);
    ASSERT_EQ(Rows(), ExpectedRows(c));
    std::vector<std::string> expected = ExpectedLines(c);
    EXPECT_EQ(WriteReport(c.differencesOnly), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(ReadBytes(files.ReportFile), Join(expected, "\r\n"));
}

TEST_P(ReportFile, ReadsBackLineByLine) {
    const ReportCase &c = GetParam();
    ASSERT_EQ(Run(Join(kLines1, c.lineEnd), Join(kLines2, c.lineEnd)), 0);
    ASSERT_GT(WriteReport(c.differencesOnly), 0);
    ASSERT_EQ(OpenReport(), 0);
    std::vector<std::string> lines;
    std::int64_t position = 0;
    std::string line;
    while (Compare.ReportPosition < Compare.ReportSize && lines.size() < 100) {
        std::int64_t after = ReadReportLine(line);
        ASSERT_EQ(after, position + static_cast<std::int64_t>(line.size()) + 2);
        position = after;
        lines.push_back(line);
    }
    CloseReport();
    EXPECT_EQ(lines, ExpectedLines(c)) << "the heading is one line";
}

const ReportCase kReportCases[] = {
    {"AllLf", "\n", false},
    {"AllCrLf", "\r\n", false},
    {"DifferencesOnlyLf", "\n", true},
    {"DifferencesOnlyCrLf", "\r\n", true},
};
std::ostream &operator<<(std::ostream &os, const ReportCase &c) { return os << c.name; }

INSTANTIATE_TEST_SUITE_P(Reports, ReportFile, ::testing::ValuesIn(kReportCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompareTest, TheHeadingCutsLongPathsToItsColumns) {
    files.File1 = dir + "/" + std::string(60, 'a');
    files.File2 = dir + "/" + std::string(60, 'b');
    ASSERT_EQ(Run("A\n", "A\n"), 0);
    std::string heading = ReportHeading();
    ASSERT_EQ(heading.size(), 80u);
    EXPECT_EQ(heading.substr(0, 2), "  ");
    EXPECT_EQ(heading.substr(2, 42), files.File1.substr(0, 42));
    EXPECT_EQ(heading.substr(44, 1), " ");
    EXPECT_EQ(heading.substr(45), files.File2.substr(0, 35));
}

TEST_F(CompareTest, AReportThatCannotBeWrittenSaysSo) {
    ASSERT_EQ(Run("A\n", "B\n"), 0);
    MutableCompare.Files.ReportFile = dir + "/no-such-dir/report";
    EXPECT_EQ(WriteReport(false), -1);
    EXPECT_EQ(Compare.FailedFile, Compare.Files.ReportFile);
    EXPECT_EQ(Compare.FailedReason, "No such file or directory");
}

} // namespace
} // namespace vantor::testing

// The report file byte for byte (pieces of 35 for long lines, one line for an empty line,
// texts ending at LF or CR LF), all records or the differences only, and reading it back.
#include "compare/compare_internal.h"
#include "tests/compare/compare_fixture.h"

#include <random>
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

TEST_F(CompareTest, TheHeadingKeepsTheEndOfLongPathsSoTheNamesShow) {
    // Two files of one deep folder: their names tell them apart.
    const std::string folder = dir + "/" + std::string(40, 'f') + "/op10";
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    files.File1 = folder + "/o78244_rev2.nc";
    files.File2 = folder + "/o78244.nc";
    ASSERT_EQ(Run("A\n", "A\n"), 0);
    std::string heading = ReportHeading();
    ASSERT_EQ(heading.size(), 80u);
    EXPECT_EQ(heading.substr(0, 2), "  ");
    const std::string first = ".../op10/o78244_rev2.nc", second = ".../op10/o78244.nc";
    EXPECT_EQ(heading.substr(2, 42), first + std::string(42 - first.size(), ' '));
    EXPECT_EQ(heading.substr(44, 1), " ");
    EXPECT_EQ(heading.substr(45), second + std::string(35 - second.size(), ' '));
}

TEST_F(CompareTest, AReportThatCannotBeWrittenSaysSo) {
    ASSERT_EQ(Run("A\n", "B\n"), 0);
    MutableCompare.Files.ReportFile = dir + "/no-such-dir/report";
    EXPECT_EQ(WriteReport(false), -1);
    EXPECT_EQ(Compare.FailedFile, Compare.Files.ReportFile);
    EXPECT_EQ(Compare.FailedReason, "No such file or directory");
}

// Random pairs of files (long lines, CR in a line, LF and CR LF, more than one piece of each
// cache and of the report reader): what is streamed is the report file read back line by
// line, and each record's lines are its two texts cut into pieces of 35.
std::string RandomProgram(std::mt19937 &random, int lines) {
    std::string text;
    for (int n = 0; n < lines; ++n) {
        int length = random() % 8 == 0 ? static_cast<int>(random() % 400) : random() % 60;
        std::string line = "N" + std::to_string(random() % 50);
        while (static_cast<int>(line.size()) < length)
            line += random() % 40 == 0 ? '\r' : static_cast<char>('A' + random() % 26);
        text += line + (random() % 3 == 0 ? "\r\n" : "\n");
    }
    return text;
}

std::string Cut(const std::string &text, std::size_t n, std::size_t width) {
    std::string piece = n * 35 < text.size() ? text.substr(n * 35, 35) : "";
    return piece + std::string(piece.size() < width ? width - piece.size() : 0, ' ');
}

std::string ExpectedRecordLines(RecordIndex k) {
    const char *marker = "";
    switch (GetRecord(k).Kind) {
    case kSame:
        marker = "<===> ";
        break;
    case kModified:
        marker = "<MOD> ";
        break;
    case kDeleted:
        marker = "<-INS ";
        break;
    default:
        marker = "DEL-> ";
    }
    std::string left = RecordText(k, 1, 255), right = RecordText(k, 2, 255);
    std::size_t l = (left.size() + 34) / 35, r = (right.size() + 34) / 35;
    std::string lines;
    for (std::size_t n = 0; n < std::max<std::size_t>({1, l, r}); ++n)
        lines += Cut(left, n, 36) + (n == 0 ? marker : "      ") +
                 (n < r ? Cut(right, n, n + 1 == r ? 36 : 0) : "") + "\n";
    return lines;
}

TEST_F(CompareTest, TheStreamedReportIsTheReportFileReadBackOverRandomPairs) {
    std::mt19937 random(20270103);
    for (int pair = 0; pair < 6; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        int lines = pair == 0 ? 16000 : 300 + static_cast<int>(random() % 3000);
        std::string one = RandomProgram(random, lines), two;
        // The second file: the first with lines dropped, changed and added here and there.
        std::size_t from = 0;
        while (from < one.size()) {
            std::size_t end = std::min(one.find('\n', from), one.size() - 1) + 1;
            unsigned roll = random() % 20;
            if (roll == 0)
                two += RandomProgram(random, 1 + random() % 4);
            if (roll != 1)
                two += roll == 2 ? RandomProgram(random, 1) : one.substr(from, end - from);
            from = end;
        }
        ASSERT_EQ(Run(one, two), 0);
        for (bool differencesOnly : {false, true}) {
            std::string streamed;
            std::int64_t count = StreamReport(differencesOnly, "\n", [&](std::string_view b) {
                streamed.append(b);
                return true;
            });
            ASSERT_EQ(WriteReport(differencesOnly), count);
            ASSERT_EQ(OpenReport(), 0);
            std::string readBack, line;
            std::int64_t readLines = 0;
            while (Compare.ReportPosition < Compare.ReportSize) {
                ASSERT_GE(ReadReportLine(line), 0);
                readBack += line + "\n";
                ++readLines;
            }
            CloseReport();
            EXPECT_EQ(readLines, count);
            ASSERT_EQ(streamed, readBack);
            std::string expected = ReportHeading() + "\n\n\n";
            for (RecordIndex k = 0; k <= Compare.LastRecord; ++k)
                if (!differencesOnly || GetRecord(k).Kind != kSame)
                    expected += ExpectedRecordLines(k);
            ASSERT_EQ(streamed, expected);
        }
    }
}

} // namespace
} // namespace vantor::testing

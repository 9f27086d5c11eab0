// The engine's results on small files: the usual differences, the ends of the files, line
// ends, Ignore Spaces and the look-ahead, and the faults that once gave wrong rows.
#include "tests/compare/compare_fixture.h"

namespace vantor::testing {
namespace {

struct EngineCase {
    const char *name;
    std::string file1, file2;
    const char *rows; // kind, file 1 line, file 2 line
    int lookAhead = kDefaultLookAhead;
    bool ignoreSpaces = false;
};

std::ostream &operator<<(std::ostream &os, const EngineCase &c) { return os << c.name; }

class EngineCases : public CompareTest, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(EngineCases, RecordsPairTheLines) {
    const EngineCase &c = GetParam();
    ASSERT_EQ(Run(c.file1, c.file2, c.lookAhead, c.ignoreSpaces), 0);
    EXPECT_EQ(Rows(), c.rows);
    ExpectConsistentResults();
    bool allSame = std::string(c.rows).find_first_of("MDI") == std::string::npos;
    EXPECT_EQ(FilesIdentical(), allSame);
    EXPECT_FALSE(Compare.Stopped);
}

std::string Long(char fill, size_t length, const std::string &tail = "") {
    return std::string(length, fill) + tail;
}

const EngineCase kEverydayCases[] = {
    {"Identical", "G00 X0\nG01 X1\nM30\n", "G00 X0\nG01 X1\nM30\n", "S 1 1 | S 2 2 | S 3 3"},
    {"InsertedInTheMiddle", "A\nB\nC\n", "A\nB\nX\nC\n", "S 1 1 | S 2 2 | I - 3 | S 3 4"},
    {"DeletedInTheMiddle", "A\nB\nX\nC\n", "A\nB\nC\n", "S 1 1 | S 2 2 | D 3 - | S 4 3"},
    {"ChangedInTheMiddle", "A\nB\nC\n", "A\nX\nC\n", "S 1 1 | M 2 2 | S 3 3"},
    {"TwoChangedForOne", "P\nA1\nA2\nQ\n", "P\nB1\nQ\n", "S 1 1 | M 2 2 | D 3 - | S 4 3"},
    {"OneChangedForTwo", "P\nA1\nQ\n", "P\nB1\nB2\nQ\n", "S 1 1 | M 2 2 | I - 3 | S 3 4"},
    {"InsertedRunWithinTheLookAhead", "P\nQ\nR\nS\n", "P\nX\nY\nZ\nQ\nR\nS\n",
     "S 1 1 | I - 2 | I - 3 | I - 4 | S 2 5 | S 3 6 | S 4 7", 3},
    // The gap is given up past the look-ahead: its first lines are paired and the engine
    // starts again at the next ones, which never come back into step here.
    {"InsertedRunLongerThanTheLookAhead", "P\nQ\nR\nS\n", "P\nX\nY\nZ\nQ\nR\nS\n",
     "S 1 1 | M 2 2 | M 3 3 | M 4 4 | I - 5 | I - 6 | I - 7", 1},
    {"ChangedRunLongerThanTheLookAhead", "P\nA1\nA2\nA3\nA4\nQ\n", "P\nB1\nB2\nB3\nB4\nQ\n",
     "S 1 1 | M 2 2 | M 3 3 | M 4 4 | M 5 5 | S 6 6", 1},
    {"File1EndsFirst", "A\nB\n", "A\nB\nC\nD\n", "S 1 1 | S 2 2 | I - 3 | I - 4"},
    {"File2EndsFirst", "A\nB\nC\nD\n", "A\nB\n", "S 1 1 | S 2 2 | D 3 - | D 4 -"},
    {"BothEmpty", "", "", ""},
    {"File1Empty", "", "A\nB\n", "I - 1 | I - 2"},
    {"File2Empty", "A\nB\n", "", "D 1 - | D 2 -"},
    {"CrLfIdentical", "A\r\nB\r\n", "A\r\nB\r\n", "S 1 1 | S 2 2"},
    {"CrLfAgainstItsLfCopy", "A\r\nB\r\n", "A\nB\n", "M 1 1 | M 2 2"},
    {"LongLinesEqual", Long('X', 10000, "\nA\n"), Long('X', 10000, "\nA\n"), "S 1 1 | S 2 2"},
    {"LongLinesDifferAtTheirEnds", Long('X', 9000, "1\nA\n"), Long('X', 9000, "2\nA\n"),
     "M 1 1 | S 2 2"},
    {"LongLineAgainstItsStart", Long('X', 5000, "\nA\n"), Long('X', 3000, "\nA\n"),
     "M 1 1 | S 2 2"},
    {"LongLineInserted", "A\nB\n", "A\n" + Long('Y', 7000, "\nB\n"), "S 1 1 | I - 2 | S 2 3"},
    {"LinesLongerThanTheWindowsEqual", Long('X', 200000, "\nA\n"), Long('X', 200000, "\nA\n"),
     "S 1 1 | S 2 2"},
    {"LinesLongerThanTheWindowsDifferAtTheirEnds", Long('X', 150000, "1\nA\n"),
     Long('X', 150000, "2\nA\n"), "M 1 1 | S 2 2"},
    {"LineLongerThanTheWindowsInserted", "A\nB\n", "A\n" + Long('Y', 100000, "\nB\n"),
     "S 1 1 | I - 2 | S 2 3"},
    {"LoneCrInsideALine", "A\rB\nC\n", "A\rB\nC\n", "S 1 1 | S 2 2"},
};
INSTANTIATE_TEST_SUITE_P(Everyday, EngineCases, ::testing::ValuesIn(kEverydayCases),
                         [](const auto &info) { return std::string(info.param.name); });

const EngineCase kLineEndCases[] = {
    // The end of a file ends its last line as LF or CR LF would.
    {"NoFinalLineEndAgainstLf", "A\nB", "A\nB\n", "S 1 1 | S 2 2"},
    {"NoFinalLineEndAgainstCrLf", "A\r\nB", "A\r\nB\r\n", "S 1 1 | S 2 2"},
    {"LfAgainstNoFinalLineEnd", "X\n", "X", "S 1 1"},
    {"CrLfAgainstNoFinalLineEnd", "X\r\n", "X", "S 1 1"},
    {"LastLineLongerWithoutLineEnd", "A\nBC", "A\nB", "S 1 1 | M 2 2"},
    {"LastLineLfAgainstCrLf", "X\n", "X\r\n", "M 1 1"},
    // Lines are equal only when they match to their ends.
    {"EndOfFileInsideTheOtherLine", "G1", "G1 X5", "M 1 1"},
    {"EndOfFileInsideTheOtherLineReversed", "G1 X5\n", "G1", "M 1 1"},
    {"ExtraLineWithoutLineEnd", "X\nYZ", "X", "S 1 1 | D 2 -"},
    {"ExtraEmptyLine", "X\n", "X\n\n", "S 1 1 | I - 2"},
    {"ExtraEmptyLineInFile1", "X\n\n", "X\n", "S 1 1 | D 2 -"},
    // After a difference an empty CR LF line brings nothing back into step; an LF one does.
    {"EmptyCrLfLinesAfterADifference", "P\r\nA\r\n\r\nQ\r\n", "P\r\nB\r\n\r\nQ\r\n",
     "S 1 1 | M 2 2 | M 3 3 | S 4 4"},
    {"EmptyLfLinesAfterADifference", "P\nA\n\nQ\n", "P\nB\n\nQ\n", "S 1 1 | M 2 2 | S 3 3 | S 4 4"},
    {"EmptyCrLfLinesAfterADeletedLine", "P\r\nX\r\n\r\n\r\nQ\r\n", "P\r\n\r\n\r\nQ\r\n",
     "S 1 1 | M 2 2 | M 3 3 | D 4 - | S 5 4"},
    {"EmptyCrLfLinesWithoutADifference", "P\r\n\r\n\r\nQ\r\n", "P\r\n\r\n\r\nQ\r\n",
     "S 1 1 | S 2 2 | S 3 3 | S 4 4"},
    {"OneEmptyCrLfLine", "\r\n", "\r\n", "S 1 1"},
};
INSTANTIATE_TEST_SUITE_P(LineEnds, EngineCases, ::testing::ValuesIn(kLineEndCases),
                         [](const auto &info) { return std::string(info.param.name); });

const EngineCase kIgnoreSpacesCases[] = {
    {"SpacesIgnored", "G01 X1\n", "G01X1\n", "S 1 1", kDefaultLookAhead, true},
    {"SpacesCounted", "G01 X1\n", "G01X1\n", "M 1 1", kDefaultLookAhead, false},
    {"TabsIgnored", "G01\tX1\tY2\n", "G01 X1Y2\n", "S 1 1", kDefaultLookAhead, true},
    {"LeadingAndTrailingSpaces", "  G01 X1  \r\n", "G01X1\r\n", "S 1 1", kDefaultLookAhead, true},
    {"SpacesBeforeTheEndOfTheFile", "G01 X1  ", "G01X1\n", "S 1 1", kDefaultLookAhead, true},
    {"OtherCharactersStillDiffer", "G01 X1\n", "G01X2\n", "M 1 1", kDefaultLookAhead, true},
    {"SpacedLineBringsFilesBackIntoStep", "P\nA\nG01 X1\n", "P\nB\nG01X1\n",
     "S 1 1 | M 2 2 | S 3 3", kDefaultLookAhead, true},
    {"BlankCrLfLinesAfterADifference", "P\r\nA\r\n  \r\nQ\r\n", "P\r\nB\r\n \t\r\nQ\r\n",
     "S 1 1 | M 2 2 | M 3 3 | S 4 4", kDefaultLookAhead, true},
    {"BlankCrLfLinesCountedAfterADifference", "P\r\nA\r\n  \r\nQ\r\n", "P\r\nB\r\n  \r\nQ\r\n",
     "S 1 1 | M 2 2 | S 3 3 | S 4 4", kDefaultLookAhead, false},
    {"BlankCrLfLinesInStep", "P\r\n  \r\nQ\r\n", "P\r\n  \r\nQ\r\n", "S 1 1 | S 2 2 | S 3 3",
     kDefaultLookAhead, true},
    {"LongSpacedLines", Long(' ', 5000, "G01 X1\n"), "G01" + Long('\t', 3000, "X1\n"), "S 1 1",
     kDefaultLookAhead, true},
    {"SpacesLongerThanTheWindows", Long(' ', 100000, "G01 X1\n"), "G01" + Long('\t', 70000, "X1\n"),
     "S 1 1", kDefaultLookAhead, true},
};
INSTANTIATE_TEST_SUITE_P(IgnoreSpaces, EngineCases, ::testing::ValuesIn(kIgnoreSpacesCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The examples of the faults once found in the steps as first written.
const EngineCase kRegressionCases[] = {
    {"InsertedBeforeTheLastLine", "P\nQ\n", "P\nX\nQ\n", "S 1 1 | I - 2 | S 2 3"},
    {"ChangedBeforeTheLastLine", "P\nQ\nR\n", "P\nX\nR\n", "S 1 1 | M 2 2 | S 3 3"},
    {"InsertedBeforeTheLastLineWithoutLineEnd", "P\nQ", "P\nX\nQ", "S 1 1 | I - 2 | S 2 3"},
    {"LastLinesDiffer", "S\nX\n", "S\nY\n", "S 1 1 | M 2 2"},
    {"DeletedLineMatchAtTheEndOfFile2", "P\nX\nQ\nR\n", "P\nQ\nR\n",
     "S 1 1 | D 2 - | S 3 2 | S 4 3"},
    {"InsertedLinesMatchAtTheEndOfFile1", "P\nQ\n", "P\nX\nY\nQ\n",
     "S 1 1 | I - 2 | I - 3 | S 2 4"},
    {"TwoLinesLeftAgainstOne", "S\nA1\nA2\n", "S\nB1\n", "S 1 1 | M 2 2 | D 3 -"},
    {"OneLineLeftAgainstTwo", "S\nB1\n", "S\nA1\nA2\n", "S 1 1 | M 2 2 | I - 3"},
    {"ChangedRunAtTheEnd", "S\nA1\nA2\nA3\n", "S\nB1\nB2\n", "S 1 1 | M 2 2 | M 3 3 | D 4 -"},
};
INSTANTIATE_TEST_SUITE_P(Regressions, EngineCases, ::testing::ValuesIn(kRegressionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompareTest, TwoEmptyFilesAreIdenticalWithNoRecords) {
    ASSERT_EQ(Run("", ""), 0);
    EXPECT_EQ(Compare.LastRecord, -1);
    EXPECT_TRUE(FilesIdentical());
    EXPECT_EQ(Compare.Matches, 0);
}

TEST_F(CompareTest, ACompareStartsFromNothing) {
    ASSERT_EQ(Run("A\nB\nC\n", "A\nX\nY\nZ\n"), 0);
    ASSERT_EQ(Run("A\n", "A\n"), 0);
    EXPECT_EQ(Rows(), "S 1 1");
    ExpectConsistentResults();
    EXPECT_EQ(GetRecord(1).Kind, 0) << "records of the previous compare were cleared";
}

TEST_F(CompareTest, AFileThatCannotBeReadIsNamed) {
    WriteBytes(files.File1, "A\n");
    files.File2 = dir + "/missing.nc";
    EXPECT_EQ(RunCompare(files, kDefaultLookAhead, false), -1);
    EXPECT_EQ(Compare.FailedFile, files.File2);
    EXPECT_EQ(Compare.FailedReason, "No such file or directory");
    files.File2 = dir;
    EXPECT_EQ(RunCompare(files, kDefaultLookAhead, false), -1);
    EXPECT_EQ(Compare.FailedFile, dir);
    EXPECT_EQ(Compare.FailedReason, "Is a directory");
}

TEST_F(CompareTest, TheRecordTextsStopAtTheLineEnd) {
    ASSERT_EQ(Run("N10 G01\r\nN20 X1\r\nN30\r\n", "N10 G01\nN25 Y2\nN30"), 0);
    ASSERT_EQ(Rows(), "M 1 1 | M 2 2 | S 3 3");
    EXPECT_EQ(RecordText(0, 1, 255), "N10 G01");
    EXPECT_EQ(RecordText(0, 2, 255), "N10 G01");
    EXPECT_EQ(RecordText(1, 1, 255), "N20 X1");
    EXPECT_EQ(RecordText(1, 2, 255), "N25 Y2");
    EXPECT_EQ(RecordText(2, 2, 255), "N30");
    EXPECT_EQ(RecordText(1, 1, 4), "N20 ");
    EXPECT_EQ(RecordText(3, 1, 255), "") << "past the last record";
}

TEST_F(CompareTest, RecordTextsOfLinesOnlyOneFileHas) {
    ASSERT_EQ(Run("A\nX\nB\n", "A\nB\nY\n"), 0);
    ASSERT_EQ(Rows(), "S 1 1 | D 2 - | S 3 2 | I - 3");
    EXPECT_EQ(RecordText(1, 1, 255), "X");
    EXPECT_EQ(RecordText(1, 2, 255), "");
    EXPECT_EQ(RecordText(3, 1, 255), "");
    EXPECT_EQ(RecordText(3, 2, 255), "Y");
}

TEST_F(CompareTest, FindDifferenceForwardAndBack) {
    ASSERT_EQ(Run("A\nB\nC\nD\nE\n", "A\nX\nC\nD\nY\n"), 0);
    ASSERT_EQ(Rows(), "S 1 1 | M 2 2 | S 3 3 | S 4 4 | M 5 5");
    EXPECT_EQ(FindDifference(0, 1), 1);
    EXPECT_EQ(FindDifference(1, 1), 4);
    EXPECT_EQ(FindDifference(4, 1), -1);
    EXPECT_EQ(FindDifference(4, -1), 1);
    EXPECT_EQ(FindDifference(1, -1), -1);
}

} // namespace
} // namespace vantor::testing

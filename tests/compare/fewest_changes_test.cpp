// The fewest-changes method: as many unchanged lines as a longest common subsequence of the
// lines has (worked out here by the plain table for small pairs, and by GNU diff --minimal for
// large ones), every pair taken as unchanged equal on its bytes, the records paired as the
// look-ahead pairs a gap, and the unified diff that patch applies to file 1 to give file 2.
#include "compare/compare_internal.h"
#include "compare/diff_command.h"
#include "tests/compare/compare_fixture.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace vantor::testing {
namespace {

// ---- the lines as the engine reads them, and the longest common subsequence ----------

struct RefLine {
    std::string Text; // without spaces and tabs when they are ignored, without the LF
    bool Ended = true;
};

std::vector<RefLine> RefLines(const std::string &text, bool ignoreSpaces) {
    std::vector<RefLine> lines;
    for (size_t p = 0; p < text.size();) {
        size_t lf = text.find('\n', p);
        RefLine line;
        line.Ended = lf != std::string::npos;
        std::string raw = text.substr(p, (line.Ended ? lf : text.size()) - p);
        for (char c : raw)
            if (!ignoreSpaces || (c != ' ' && c != '\t'))
                line.Text += c;
        lines.push_back(line);
        p = line.Ended ? lf + 1 : text.size();
    }
    return lines;
}

// The end of a file ends its last line as LF or CR LF would.
bool RefEqual(const RefLine &a, const RefLine &b) {
    if (a.Ended == b.Ended)
        return a.Text == b.Text;
    const RefLine &unended = a.Ended ? b : a, &ended = a.Ended ? a : b;
    return ended.Text == unended.Text || ended.Text == unended.Text + "\r";
}

std::int64_t LongestCommon(const std::vector<RefLine> &a, const std::vector<RefLine> &b) {
    std::vector<std::int64_t> row(b.size() + 1, 0), next(b.size() + 1, 0);
    for (size_t i = a.size(); i-- > 0;) {
        for (size_t j = b.size(); j-- > 0;)
            next[j] = RefEqual(a[i], b[j]) ? row[j + 1] + 1 : std::max(row[j], next[j + 1]);
        std::swap(row, next);
    }
    return row[0];
}

bool ToolInstalled(const char *tool) {
    return std::system((std::string(tool) + " --version >/dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const std::string &path) { return "'" + path + "'"; }

class FewestChanges : public CompareTest {
  protected:
    int RunFewest(const std::string &one, const std::string &two, bool ignoreSpaces = false,
                  CompareYield yield = {}) {
        text1 = one;
        text2 = two;
        WriteBytes(files.File1, one);
        WriteBytes(files.File2, two);
        return RunFewestChanges(files, ignoreSpaces, std::move(yield));
    }

    // Every pair taken as unchanged is equal, and a run of changed lines pairs its first
    // lines 'M' and leaves the rest 'D' or 'I', as the look-ahead pairs a gap.
    void ExpectEqualPairsAndRunsPaired(bool ignoreSpaces) const {
        std::vector<RefLine> a = RefLines(text1, ignoreSpaces), b = RefLines(text2, ignoreSpaces);
        size_t lineA = 0, lineB = 0;
        std::string run;
        auto endRun = [&](RecordIndex k) {
            size_t mods = std::count(run.begin(), run.end(), 'M');
            size_t dels = std::count(run.begin(), run.end(), 'D');
            size_t ins = std::count(run.begin(), run.end(), 'I');
            std::string expected =
                std::string(mods, 'M') + std::string(dels, 'D') + std::string(ins, 'I');
            EXPECT_EQ(run, expected) << "run before record " << k;
            EXPECT_TRUE(dels == 0 || ins == 0) << "run before record " << k;
            run.clear();
        };
        for (RecordIndex k = 0; k <= Compare.LastRecord; ++k) {
            char kind = GetRecord(k).Kind;
            if (kind == kSame) {
                endRun(k);
                ASSERT_LT(lineA, a.size());
                ASSERT_LT(lineB, b.size());
                EXPECT_TRUE(RefEqual(a[lineA], b[lineB]))
                    << "record " << k << ": '" << a[lineA].Text << "' '" << b[lineB].Text << "'";
            } else {
                run += kind;
            }
            lineA += kind != kInserted;
            lineB += kind != kDeleted;
        }
        endRun(Compare.LastRecord + 1);
    }

    // The whole check of one pair: the records, and the number of unchanged lines.
    void ExpectFewestChanges(const std::string &one, const std::string &two,
                             bool ignoreSpaces = false) {
        ASSERT_EQ(RunFewest(one, two, ignoreSpaces), 0) << Compare.FailedReason;
        ExpectConsistentResults();
        ExpectEqualPairsAndRunsPaired(ignoreSpaces);
        EXPECT_EQ(Compare.Matches,
                  LongestCommon(RefLines(one, ignoreSpaces), RefLines(two, ignoreSpaces)));
    }

    // vantor --diff FILE2 FILE1 --unified [args], applied with patch to file 1: file 2.
    void ExpectUnifiedPatchGivesFileTwo(const std::string &one, const std::string &two,
                                        std::vector<std::string> extra = {}) {
        WriteBytes(files.File1, one);
        WriteBytes(files.File2, two);
        std::vector<std::string> args = {files.File2, files.File1, "--unified"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::ostringstream out, err;
        int rc = RunDiffCommand(args, out, err);
        ResetCompareState();
        ASSERT_NE(rc, 2) << err.str();
        std::string patchText = out.str();
        if (patchText.empty()) {
            EXPECT_EQ(one, two) << "no hunk for files that differ";
            return;
        }
        WriteBytes(dir + "/change.diff", patchText);
        std::string result = dir + "/patched.nc";
        std::string command = "patch --binary --fuzz=0 -s -o " + Quoted(result) + " " +
                              Quoted(files.File1) + " < " + Quoted(dir + "/change.diff") +
                              " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << patchText;
        EXPECT_EQ(ReadBytes(result), two) << patchText;
    }
};

std::string Numbered(int from, int to, const char *end = "\n") {
    std::string s;
    for (int n = from; n <= to; ++n)
        s += "N" + std::to_string(n * 10) + " G01 X" + std::to_string(n) + end;
    return s;
}

// ---- generated pairs ----------------------------------------------------------------

struct PairCase {
    const char *name;
    std::string one, two;
    bool ignoreSpaces = false;
};

const std::string kRepeated = "G0 Z5\n;\n\nN10 G01 X1\n;\nG0 Z5\n\nN20 G01 X2\n;\nG0 Z5\n";

const PairCase kPairCases[] = {
    {"Insertions", Numbered(1, 30), Numbered(1, 5) + "NEW 1\nNEW 2\n" + Numbered(6, 30) + "END\n"},
    {"Deletions", Numbered(1, 30), Numbered(1, 3) + Numbered(9, 28)},
    {"ChangedLines", Numbered(1, 10), Numbered(1, 3) + "X\nY\n" + Numbered(6, 10)},
    {"BlockMovedDown", Numbered(1, 40),
     Numbered(1, 5) + Numbered(16, 35) + Numbered(6, 15) + Numbered(36, 40)},
    {"BlockMovedUp", Numbered(1, 40), Numbered(30, 35) + Numbered(1, 29) + Numbered(36, 40)},
    {"RepeatedLines", kRepeated + kRepeated,
     ";\n" + kRepeated + "G0 Z5\n\n;\n" + kRepeated.substr(6)},
    {"RepeatedLinesResynchroniseOnTheRightCopy", ";\nA\n;\nB\n;\nC\n;\nD\n;\nE\n",
     ";\nA\n;\nX\n;\nY\n;\n;\nB\n;\nC\n;\nD\n;\nE\n"},
    {"DeletionLongerThanAnyLookAhead", Numbered(1, 400), Numbered(1, 100) + Numbered(251, 400)},
    {"InsertionLongerThanAnyLookAhead", Numbered(1, 200),
     Numbered(1, 50) + Numbered(1000, 1150) + Numbered(51, 200)},
    {"CrLf", Numbered(1, 20, "\r\n"),
     Numbered(1, 7, "\r\n") + "N75 X0\r\n" + Numbered(9, 21, "\r\n")},
    {"CrLfAgainstLf", Numbered(1, 10, "\r\n"), Numbered(1, 10)},
    {"NoFinalLineEndAgainstLf", "A\nB\nC", "A\nB\nC\n"},
    {"NoFinalLineEndAgainstCrLf", "A\r\nB\r\nC", "A\r\nB\r\nC\r\n"},
    {"NoFinalLineEndChanged", "A\nB\nC", "A\nB\nD"},
    {"LfAgainstNoFinalLineEnd", "A\nB\n", "A\nB"},
    {"UnendedCrIsNotAnUnendedLine", "A\nB\r", "A\nB"},
    {"UnendedLineAgainstAnEarlierLine", "C\nA\nB", "B\nC\nA\n"},
    {"BothEmpty", "", ""},
    {"FirstEmpty", "", "A\nB\n"},
    {"SecondEmpty", "A\nB", ""},
    {"OnlyLineEnds", "\n\n\n", "\n\n"},
    {"AllDifferent", Numbered(1, 30), Numbered(31, 70)},
    {"Identical", Numbered(1, 50), Numbered(1, 50)},
    {"IgnoreSpaces", "G01 X1 Y2\nG02  X3\nM30\n", "G01X1Y2\nG02 X4\nM 30\n", true},
    {"IgnoreSpacesAndCrLf", "G01 X1\r\nG0 Z5 \r\n;\r\n", "G01X1\r\n;\r\nG0Z5\r\n", true},
    {"IgnoreSpacesUnended", "A\nB \r", "A\nB\r\n", true},
};

class FewestChangesPairs : public FewestChanges, public ::testing::WithParamInterface<PairCase> {};

TEST_P(FewestChangesPairs, KeepAsManyLinesAsTheLongestCommonSubsequence) {
    ExpectFewestChanges(GetParam().one, GetParam().two, GetParam().ignoreSpaces);
}

TEST_P(FewestChangesPairs, UnifiedDiffPatchesFileOneIntoFileTwo) {
    if (!ToolInstalled("patch"))
        GTEST_SKIP() << "patch is not installed";
    std::vector<std::string> extra;
    if (GetParam().ignoreSpaces)
        extra.push_back("--ignore-spaces");
    ExpectUnifiedPatchGivesFileTwo(GetParam().one, GetParam().two, extra);
    extra.push_back("-U0");
    ExpectUnifiedPatchGivesFileTwo(GetParam().one, GetParam().two, extra);
}

INSTANTIATE_TEST_SUITE_P(Generated, FewestChangesPairs, ::testing::ValuesIn(kPairCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FewestChanges, RecordsOfSmallPairs) {
    struct Case {
        std::string one, two, rows;
    };
    const Case cases[] = {
        {"A\nB\nC\n", "A\nX\nC\n", "S 1 1 | M 2 2 | S 3 3"},
        {"A\nC\n", "A\nB\nC\n", "S 1 1 | I - 2 | S 2 3"},
        {"A\nB\nC\n", "A\nC\n", "S 1 1 | D 2 - | S 3 2"},
        {"A\nB\nC\nD\n", "A\nX\nD\n", "S 1 1 | M 2 2 | D 3 - | S 4 3"},
        {"A\nB\n", "A\nB\nX\nY\n", "S 1 1 | S 2 2 | I - 3 | I - 4"},
        // The look-ahead resynchronises on the first ';' and keeps 2 lines; there are 4.
        {";\nA\n;\nB\n", ";\nX\n;\nY\n;\nA\n;\nB\n",
         "S 1 1 | I - 2 | I - 3 | I - 4 | I - 5 | S 2 6 | S 3 7 | S 4 8"},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(RunFewest(c.one, c.two), 0);
        EXPECT_EQ(Rows(), c.rows) << c.one << "---\n" << c.two;
        ExpectConsistentResults();
    }
}

TEST_F(FewestChanges, AnInsertedOrDeletedRecordStandsBeforeTheOtherFilesNextLine) {
    ASSERT_EQ(RunFewest("A\nB\n", "A\nX\nB\n"), 0);
    EXPECT_EQ(GetRecord(1).Kind, kInserted);
    EXPECT_EQ(GetRecord(1).StartA, 2u); // B in file 1
    ASSERT_EQ(RunFewest("A\nB\nC\n", "A\n"), 0);
    EXPECT_EQ(GetRecord(2).Kind, kDeleted);
    EXPECT_EQ(GetRecord(2).StartB, 2u); // the size of file 2
}

TEST_F(FewestChanges, ManyRecordsPastTheTableAreInTheResultFile) {
    std::string one = Numbered(1, 9000), two = Numbered(1, 4000) + "X\n" + Numbered(4002, 8000) +
                                               Numbered(9500, 9600) + Numbered(8001, 9000);
    ExpectFewestChanges(one, two);
    EXPECT_EQ(Compare.Mods, 1);
    EXPECT_EQ(Compare.Inserts, 101);
}

// Random pairs of programs made of few distinct lines (so that most lines repeat), changed by
// insertions, deletions, changed lines and moved blocks, with CR LF, without a last line end.
std::string RandomProgram(std::mt19937 &random, int lines, bool crlf, bool unended) {
    static const char *const kLines[] = {"G0 Z5",     ";",          "",        "N10 G01 X1",
                                         "G01 X2 Y3", "M30",        "(ROUGH)", "G0 Z5 ",
                                         "X1.25",     "G02 X0 Y-1", "G1X2Y3"};
    std::string s;
    for (int n = 0; n < lines; ++n) {
        if (random() % 4 == 0)
            s += "N" + std::to_string(random() % 1000);
        else
            s += kLines[random() % std::size(kLines)];
        s += crlf && random() % 8 != 0 ? "\r\n" : "\n";
    }
    if (unended && !s.empty())
        s.erase(s.size() - (s.size() >= 2 && s[s.size() - 2] == '\r' ? 2 : 1));
    return s;
}

std::string Changed(std::mt19937 &random, const std::string &text, bool crlf, bool unended) {
    std::vector<std::string> lines;
    for (size_t p = 0; p < text.size();) {
        size_t lf = text.find('\n', p);
        size_t end = lf == std::string::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(p, end - p));
        p = end;
    }
    if (!lines.empty() && lines.back().back() != '\n')
        lines.back() += "\n";
    int edits = static_cast<int>(random() % 8);
    for (int e = 0; e < edits; ++e) {
        size_t at = lines.empty() ? 0 : random() % (lines.size() + 1);
        size_t count = 1 + random() % (random() % 5 == 0 ? 40 : 4);
        switch (random() % 4) {
        case 0: { // insertion
            std::string inserted = RandomProgram(random, static_cast<int>(count), crlf, false);
            std::vector<std::string> more;
            for (size_t p = 0; p < inserted.size();) {
                size_t lf = inserted.find('\n', p);
                more.push_back(inserted.substr(p, lf + 1 - p));
                p = lf + 1;
            }
            lines.insert(lines.begin() + static_cast<long>(at), more.begin(), more.end());
            break;
        }
        case 1: // deletion
            lines.erase(lines.begin() + static_cast<long>(at),
                        lines.begin() + static_cast<long>(std::min(lines.size(), at + count)));
            break;
        case 2: // changed line
            if (at < lines.size())
                lines[at] = "N" + std::to_string(random() % 50) + " CHANGED\n";
            break;
        default: { // moved block
            size_t end = std::min(lines.size(), at + count);
            std::vector<std::string> block(lines.begin() + static_cast<long>(at),
                                           lines.begin() + static_cast<long>(end));
            lines.erase(lines.begin() + static_cast<long>(at),
                        lines.begin() + static_cast<long>(end));
            size_t to = lines.empty() ? 0 : random() % (lines.size() + 1);
            lines.insert(lines.begin() + static_cast<long>(to), block.begin(), block.end());
            break;
        }
        }
    }
    std::string s;
    for (const std::string &l : lines)
        s += l;
    if (unended && !s.empty())
        s.pop_back();
    return s;
}

TEST_F(FewestChanges, SixHundredRandomPairsKeepTheMostLinesAndPatchBack) {
    bool patchInstalled = ToolInstalled("patch");
    if (!patchInstalled)
        std::printf("patch is not installed: the unified diffs are not applied\n");
    std::mt19937 random(31);
    for (int pair = 0; pair < 600; ++pair) {
        bool crlf = random() % 3 == 0;
        bool ignoreSpaces = random() % 4 == 0;
        std::string one =
            RandomProgram(random, static_cast<int>(random() % 120), crlf, random() % 5 == 0);
        std::string two = Changed(random, one, crlf, random() % 5 == 0);
        SCOPED_TRACE("pair " + std::to_string(pair));
        ExpectFewestChanges(one, two, ignoreSpaces);
        if (patchInstalled)
            ExpectUnifiedPatchGivesFileTwo(one, two,
                                           ignoreSpaces
                                               ? std::vector<std::string>{"--ignore-spaces"}
                                               : std::vector<std::string>{});
        if (HasFailure())
            break;
    }
}

// Lines unchanged by diff --minimal: the lines of file 1 that it does not mark '<'.
std::int64_t UnchangedByDiff(const std::string &file1, const std::string &file2,
                             std::int64_t lines1) {
    std::string command = "diff --minimal --text " + Quoted(file1) + " " + Quoted(file2);
    std::FILE *pipe = ::popen(command.c_str(), "r");
    std::int64_t removed = 0;
    bool lineStart = true;
    for (int c; pipe && (c = std::fgetc(pipe)) != EOF;) {
        if (lineStart && c == '<')
            ++removed;
        lineStart = c == '\n';
    }
    if (pipe)
        ::pclose(pipe);
    return lines1 - removed;
}

TEST_F(FewestChanges, LargePairsKeepAsManyLinesAsDiffMinimal) {
    if (!ToolInstalled("diff"))
        GTEST_SKIP() << "GNU diff is not installed";
    std::mt19937 random(7);
    for (int pair = 0; pair < 3; ++pair) {
        std::string one = RandomProgram(random, 20000, pair == 1, false);
        std::string two = one;
        for (int e = 0; e < 12; ++e)
            two = Changed(random, two, pair == 1, false);
        SCOPED_TRACE("pair " + std::to_string(pair));
        ASSERT_EQ(RunFewest(one, two), 0);
        ExpectConsistentResults();
        ExpectEqualPairsAndRunsPaired(false);
        EXPECT_EQ(Compare.Matches, UnchangedByDiff(files.File1, files.File2, 20000));
    }
}

TEST_F(FewestChanges, LinesSharingAHashAreNeverTakenAsTheSame) {
    std::mt19937 random(5);
    for (std::uint64_t mask : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{3}}) {
        for (int pair = 0; pair < 20; ++pair) {
            std::string one = RandomProgram(random, 60, false, false);
            std::string two = Changed(random, one, false, false);
            MutableCompare.HashMask = mask;
            ASSERT_EQ(RunFewest(one, two), 0);
            ExpectConsistentResults();
            ExpectEqualPairsAndRunsPaired(false);
            EXPECT_LE(Compare.Matches, LongestCommon(RefLines(one, false), RefLines(two, false)));
        }
    }
}

TEST_F(FewestChanges, StopKeepsTheRecordsSoFar) {
    std::string one = Numbered(1, 3000),
                two = Numbered(1, 500) + "X\n" + Numbered(502, 2000) + Numbered(2100, 3000);
    for (int stopAt : {1, 3, 10}) {
        int calls = 0;
        ASSERT_EQ(RunFewest(one, two, false, [&] { return ++calls >= stopAt; }), 0);
        EXPECT_TRUE(Compare.Stopped);
        EXPECT_LT(Compare.LastRecord, 2999);
        ExpectConsistentResultsSoFar();
        ExpectEqualPairsAndRunsPaired(false);
    }
    // Without a stop, the same pair runs to its end and the yield hook is called on the way.
    int calls = 0;
    ASSERT_EQ(RunFewest(one, two, false, [&] { return ++calls < 0; }), 0);
    EXPECT_FALSE(Compare.Stopped);
    EXPECT_GT(calls, 3);
    ExpectConsistentResults();
}

TEST_F(FewestChanges, AHashFileThatCannotBeMadeIsNamed) {
    files.HashFile = dir + "/no-such-folder/hashes";
    EXPECT_EQ(RunFewest("A\nB\n", "A\nC\n"), -1);
    EXPECT_EQ(Compare.FailedFile, files.HashFile);
    EXPECT_EQ(Compare.FailedReason, "No such file or directory");
    // Identical files need no hashes.
    EXPECT_EQ(RunFewest("A\nB\n", "A\nB\n"), 0);
    EXPECT_TRUE(FilesIdentical());
}

// Each program of the corpus with a 53-line run deleted, a run of repeated lines (';', blank,
// 'G0 Z5') inserted and every 40th line changed.
std::string EditedProgram(const std::string &text) {
    std::vector<FilePosition> starts = LineStarts(text);
    std::string edited;
    for (size_t n = 0; n < starts.size(); ++n) {
        size_t end = n + 1 < starts.size() ? starts[n + 1] : text.size();
        std::string line = text.substr(starts[n], end - starts[n]);
        if (n >= starts.size() / 3 && n < starts.size() / 3 + 53)
            continue;
        if (n == 2 * starts.size() / 3)
            edited += ";\n\nG0 Z5\n;\nG0 Z5\n\n;\n";
        if (n % 40 == 39 && line.back() == '\n')
            line = "N99999 (CHANGED)\n";
        edited += line;
    }
    return edited;
}

TEST_F(FewestChanges, CorpusProgramsKeepAsManyLinesAsDiffMinimal) {
    bool diff = ToolInstalled("diff");
    if (!diff)
        std::printf(
            "GNU diff is not installed: only the programs of up to 3000 lines are checked\n");
    for (const auto &entry : std::filesystem::directory_iterator(VANTOR_CORPUS_DIR)) {
        if (entry.path().filename() == "SOURCES.md")
            continue;
        std::string one = ReadBytes(entry.path().string()), two = EditedProgram(one);
        std::int64_t lines = static_cast<std::int64_t>(LineStarts(one).size());
        SCOPED_TRACE(entry.path().filename().string());
        WriteBytes(files.File1, one);
        WriteBytes(files.File2, two);
        ASSERT_EQ(RunCompare(files, kDefaultLookAhead, false), 0);
        std::int64_t lookAhead = Compare.Matches;
        ASSERT_EQ(RunFewest(one, two), 0);
        ExpectConsistentResults();
        ExpectEqualPairsAndRunsPaired(false);
        EXPECT_GE(Compare.Matches, lookAhead);
        if (diff) {
            EXPECT_EQ(Compare.Matches, UnchangedByDiff(files.File1, files.File2, lines));
        }
        if (lines <= 3000) {
            EXPECT_EQ(Compare.Matches, LongestCommon(RefLines(one, false), RefLines(two, false)));
        }
    }
}

int Diff(const std::vector<std::string> &args, std::string &out, std::string &err) {
    std::ostringstream o, e;
    int rc = RunDiffCommand(args, o, e);
    out = o.str();
    err = e.str();
    ResetCompareState();
    return rc;
}

TEST_F(FewestChanges, UnifiedDiffHasHeadersHunksAndContext) {
    WriteBytes(files.File1, "A\nB\nC\nD\nE\nF\nG\nH\nI\nJ");
    WriteBytes(files.File2, "A\nX\nC\nD\nE\nF\nG\nH\nI\nJ\n");
    std::string out, err;
    EXPECT_EQ(Diff({files.File2, files.File1, "--unified", "-U", "1"}, out, err), 1);
    EXPECT_EQ(out, "--- " + files.File1 + "\n+++ " + files.File2 +
                       "\n"
                       "@@ -1,3 +1,3 @@\n A\n-B\n+X\n C\n"
                       "@@ -9,2 +9,2 @@\n I\n-J\n\\ No newline at end of file\n+J\n");
    EXPECT_EQ(err, "");
    // Three lines of context by default: seven unchanged lines between the changes still
    // part two hunks.
    EXPECT_EQ(Diff({files.File2, files.File1, "--unified"}, out, err), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), '@'), 8) << out;
    EXPECT_NE(out.find("@@ -1,5 +1,5 @@\n"), std::string::npos) << out;
    EXPECT_NE(out.find("@@ -7,4 +7,4 @@\n"), std::string::npos) << out;
    // -U alone is enough; an insertion at the start counts from line 0.
    WriteBytes(files.File1, "B\n");
    WriteBytes(files.File2, "A\nB\n");
    EXPECT_EQ(Diff({files.File2, files.File1, "-U0"}, out, err), 1);
    EXPECT_EQ(out.substr(out.find("@@")), "@@ -0,0 +1 @@\n+A\n");
    // Identical files: nothing, and 0.
    EXPECT_EQ(Diff({files.File1, files.File1, "--unified"}, out, err), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(Diff({files.File2, files.File1, "-U", "x"}, out, err), 2);
    EXPECT_EQ(err, std::string("vantor: --diff: the lines of context must be a number\nUsage: ") +
                       DiffCommandUsage() + "\n");
}

TEST_F(FewestChanges, TheCommandLineTakesTheLookAheadOnlyWhenItIsGiven) {
    // A 30-line insertion: the fewest changes insert it; a look-ahead of 20 cannot see past it.
    WriteBytes(files.File1, Numbered(1, 60));
    WriteBytes(files.File2, Numbered(1, 10) + Numbered(500, 529) + Numbered(11, 60));
    std::string fewest, lookAhead, err;
    EXPECT_EQ(Diff({files.File2, files.File1, "--differences-only"}, fewest, err), 1);
    EXPECT_EQ(std::count(fewest.begin(), fewest.end(), '\n'), 3 + 30) << fewest;
    EXPECT_EQ(fewest.find("<MOD>"), std::string::npos) << fewest;
    EXPECT_EQ(Diff({files.File2, files.File1, "--differences-only", "--look-ahead", "20"},
                   lookAhead, err),
              1);
    EXPECT_NE(lookAhead.find("<MOD>"), std::string::npos) << lookAhead;
    ASSERT_EQ(RunCompare(files, 20, false), 0);
    EXPECT_FALSE(Compare.FewestChanges);
    std::int64_t lookAheadMatches = Compare.Matches;
    ASSERT_EQ(RunFewestChanges(files, false), 0);
    EXPECT_TRUE(Compare.FewestChanges);
    EXPECT_EQ(Compare.Matches, 60);
    EXPECT_LT(lookAheadMatches, 60);
}

} // namespace
} // namespace vantor::testing

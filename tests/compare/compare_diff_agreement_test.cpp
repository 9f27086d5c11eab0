// Within the look-ahead the records pair lines as `diff` does: generated pairs of files with
// inserted, deleted and changed runs are compared by the engine and by GNU diff (skipped
// where diff is not installed).
#include "tests/compare/compare_fixture.h"

#include <cstdio>
#include <random>
#include <regex>

namespace vantor::testing {
namespace {

bool DiffInstalled() { return std::system("diff --version >/dev/null 2>&1") == 0; }

std::string RunDiff(const std::string &file1, const std::string &file2) {
    std::string command = "diff '" + file1 + "' '" + file2 + "'";
    std::FILE *pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    if (pipe)
        ::pclose(pipe);
    return output;
}

// The rows of diff's normal output: common lines paired 'S'; a changed run pairs its first
// lines 'M' and leaves the rest 'D' or 'I'.
std::string RowsFromDiff(const std::string &output, int lines1, int lines2) {
    std::string rows;
    int n1 = 1, n2 = 1;
    auto add = [&](char kind, int a, int b) {
        rows += (rows.empty() ? "" : " | ") + std::string(1, kind) + " " +
                (a ? std::to_string(a) : "-") + " " + (b ? std::to_string(b) : "-");
    };
    auto sameUpTo = [&](int last1) {
        while (n1 <= last1)
            add('S', n1++, n2++);
    };
    static const std::regex hunk(R"(^(\d+)(?:,(\d+))?([acd])(\d+)(?:,(\d+))?$)");
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_match(line, m, hunk))
            continue;
        int from1 = std::stoi(m[1]), to1 = m[2].matched ? std::stoi(m[2]) : from1;
        int from2 = std::stoi(m[4]), to2 = m[5].matched ? std::stoi(m[5]) : from2;
        char op = m[3].str()[0];
        if (op == 'a') {
            sameUpTo(from1);
            for (; n2 <= to2; ++n2)
                add('I', 0, n2);
            continue;
        }
        sameUpTo(from1 - 1);
        int count1 = to1 - from1 + 1, count2 = op == 'd' ? 0 : to2 - from2 + 1;
        for (int k = 0; k < std::max(count1, count2); ++k) {
            if (k < count1 && k < count2)
                add('M', n1++, n2++);
            else if (k < count1)
                add('D', n1++, 0);
            else
                add('I', 0, n2++);
        }
    }
    sameUpTo(lines1);
    (void)lines2;
    return rows;
}

struct GeneratedPair {
    std::string file1, file2;
    int lines1 = 0, lines2 = 0;
    int longestRun = 0;
};

// Unique lines, so that the pairing is unambiguous; runs of 1 to maxRun inserted, deleted
// or changed lines with 1 to 4 common lines between them, now and then a long line or one
// longer than the windows, and with or without final line ends.
GeneratedPair Generate(std::mt19937 &random, int maxRun) {
    GeneratedPair p;
    int next = 0;
    auto fresh = [&](const char *tag) {
        std::string line =
            std::string(tag) + std::to_string(next++) + " G01 X" + std::to_string(random() % 1000);
        if (random() % 25 == 0)
            line += " (" + std::string(2000 + random() % 6000, 'C') + ")";
        else if (random() % 200 == 0)
            line += " (" + std::string(40000 + random() % 100000, 'W') + ")";
        return line + "\n";
    };
    auto add = [&](std::string &file, int &count, const std::string &line) {
        file += line;
        ++count;
    };
    int blocks = 1 + random() % 8;
    for (int b = 0; b < blocks; ++b) {
        int common = 1 + random() % 4;
        for (int n = 0; n < common; ++n) {
            std::string line = fresh("N");
            add(p.file1, p.lines1, line);
            add(p.file2, p.lines2, line);
        }
        int run1 = random() % (maxRun + 1), run2 = random() % (maxRun + 1);
        p.longestRun = std::max({p.longestRun, run1, run2});
        for (int n = 0; n < run1; ++n)
            add(p.file1, p.lines1, fresh("A"));
        for (int n = 0; n < run2; ++n)
            add(p.file2, p.lines2, fresh("B"));
    }
    if (random() % 2) {
        std::string line = fresh("N");
        add(p.file1, p.lines1, line);
        add(p.file2, p.lines2, line);
        // Both without a final line end: diff takes a last line without one as different
        // from the same line with one, where the end of a file ends the line here.
        if (random() % 3 == 0) {
            p.file1.pop_back();
            p.file2.pop_back();
        }
    }
    return p;
}

class AgreesWithDiff : public CompareTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AgreesWithDiff, OnGeneratedPairs) {
    if (!DiffInstalled())
        GTEST_SKIP() << "diff is not installed";
    std::mt19937 random(GetParam() ? 11 : 5);
    for (int round = 0; round < 300; ++round) {
        GeneratedPair p = Generate(random, 6);
        int lookAhead = std::max(p.longestRun, 1) + static_cast<int>(random() % 4);
        ASSERT_EQ(Run(p.file1, p.file2, lookAhead, GetParam()), 0);
        std::string expected = RowsFromDiff(RunDiff(files.File1, files.File2), p.lines1, p.lines2);
        ASSERT_EQ(Rows(), expected) << "round " << round << ", look-ahead " << lookAhead;
        ExpectConsistentResults();
    }
}

INSTANTIATE_TEST_SUITE_P(SpacesCountedOrIgnored, AgreesWithDiff, ::testing::Bool());

} // namespace
} // namespace vantor::testing

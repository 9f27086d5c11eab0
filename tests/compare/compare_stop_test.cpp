// The yield hook: called before every line of work, so the counters move while the compare
// runs and a Stop is heard at the next line; the records made so far stand.
#include "tests/compare/compare_fixture.h"

namespace vantor::testing {
namespace {

std::string NumberedLines(int count, const char *tag) {
    std::string text;
    for (int n = 0; n < count; ++n)
        text += std::string(tag) + std::to_string(n) + "\n";
    return text;
}

// Stops on its stopAt-th call; counts the calls and the matches it saw.
struct StopAfter {
    int stopAt;
    int calls = 0;
    std::vector<std::int64_t> matchesSeen;
    CompareYield Hook() {
        return [this] {
            matchesSeen.push_back(Compare.Matches);
            return ++calls >= stopAt;
        };
    }
};

TEST_F(CompareTest, TheCountersMoveWhileTheCompareRuns) {
    StopAfter never{1 << 30};
    ASSERT_EQ(Run(NumberedLines(500, "N"), NumberedLines(500, "N"), kDefaultLookAhead, false,
                  never.Hook()),
              0);
    EXPECT_EQ(never.calls, 500) << "one call before each line";
    for (size_t n = 0; n < never.matchesSeen.size(); ++n)
        ASSERT_EQ(never.matchesSeen[n], static_cast<std::int64_t>(n));
}

TEST_F(CompareTest, StopKeepsTheLinesComparedSoFar) {
    StopAfter stop{101};
    ASSERT_EQ(Run(NumberedLines(1000, "N"), NumberedLines(1000, "N"), kDefaultLookAhead, false,
                  stop.Hook()),
              0);
    EXPECT_TRUE(Compare.Stopped);
    EXPECT_EQ(stop.calls, 101) << "no line after the stop";
    EXPECT_EQ(Compare.LastRecord, 99);
    EXPECT_EQ(Compare.Matches, 100);
    EXPECT_TRUE(Compare.EndA && Compare.EndB);
}

// With the largest look-ahead and lines that never match, a pass makes up to 200 line
// comparisons; the stop still comes before the next one.
TEST_F(CompareTest, StopIsHeardInsideTheLookAhead) {
    StopAfter stop{3};
    ASSERT_EQ(
        Run(NumberedLines(300, "A"), NumberedLines(300, "B"), kMaxLookAhead, false, stop.Hook()),
        0);
    EXPECT_EQ(stop.calls, 3);
    ASSERT_EQ(Compare.LastRecord, 0) << "the first lines, known to differ";
    EXPECT_EQ(GetRecord(0).Kind, kModified);
    EXPECT_EQ(Compare.Mods, 1);
    EXPECT_EQ(Compare.LastRecordA, 0);
    EXPECT_EQ(Compare.LastRecordB, 0);
}

TEST_F(CompareTest, StopIsHeardWhileTheRestOfAFileIsListed) {
    StopAfter stop{10};
    ASSERT_EQ(Run("A\n", "A\n" + NumberedLines(100, "X"), kDefaultLookAhead, false, stop.Hook()),
              0);
    EXPECT_EQ(stop.calls, 10);
    EXPECT_EQ(Rows(), "S 1 1 | I - 2 | I - 3 | I - 4 | I - 5 | I - 6 | I - 7 | I - 8 | I - 9");
}

TEST_F(CompareTest, AGapOpenAtTheStopPairsItsLines) {
    // Stop while the changed line B and the two lines after it are in the gap.
    StopAfter stop{1 << 30};
    std::string one = "P\nA\nQ\nR\nS\n", two = "P\nB\nX\nY\nZ\n";
    ASSERT_EQ(Run(one, two, kDefaultLookAhead, false, stop.Hook()), 0);
    int total = stop.calls;
    for (int at = 2; at <= total; ++at) {
        StopAfter s{at};
        ASSERT_EQ(Run(one, two, kDefaultLookAhead, false, s.Hook()), 0);
        ExpectConsistentResultsSoFar();
    }
}

} // namespace
} // namespace vantor::testing

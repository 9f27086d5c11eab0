// The interpreter on its thread: the plot it fills, a slice at a time, holds the moves a plot
// built in one go holds, also when rows are read again (a loop) and when it starts again
// after an edit keeping the moves before it.
#include "backplot/plot_feed.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vantor {
namespace {

class PlotFeedTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("plot_feed_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    PlotRowReader Reader() {
        return
            [this](int64_t first, int64_t count, std::string &text, std::vector<uint32_t> &ends) {
                ++slices;
                for (int64_t r = first; r < first + count; ++r) {
                    text += rows[size_t(r)];
                    ends.push_back(uint32_t(text.size()));
                }
            };
    }
    void Whole(Backplot &plot) {
        ASSERT_TRUE(plot.Open(dir.string(), "whole").ok());
        StringRowSource source(rows);
        MotionFigures f;
        ASSERT_TRUE(plot.Build(source, Dialect::Fanuc, MachineProfile(), f).ok());
    }
    static std::vector<Move> All(const Backplot &plot) {
        std::vector<Move> moves(size_t(plot.MoveCount()));
        EXPECT_TRUE(plot.ReadMoves(0, plot.MoveCount(), moves.data()));
        return moves;
    }
    static void ExpectSame(const std::vector<Move> &a, const std::vector<Move> &b) {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            ASSERT_EQ(a[i].Row, b[i].Row) << i;
            ASSERT_EQ(a[i].Kind, b[i].Kind) << i;
            for (int k = 0; k < 3; ++k)
                ASSERT_DOUBLE_EQ(a[i].To[k], b[i].To[k]) << i;
        }
    }
    void RunToEnd(PlotFeed &feed) {
        while (feed.Pump(5)) {
        }
        EXPECT_TRUE(feed.Result().ok());
    }

    std::filesystem::path dir;
    std::vector<std::string> rows;
    int slices = 0;
};

// More rows than several slices, with a subprogram called from the start and read at the end:
// the thread asks for rows behind the slice it has.
void MakeProgram(std::vector<std::string> &rows, int zig) {
    rows = {"O1000", "G90 G17 G21", "G0 X0 Y0 Z5", "M98 P2000", "G1 Z-1 F200"};
    for (int i = 0; i < zig; ++i)
        rows.push_back("G1 X" + std::to_string(i % 2 ? 0 : 100) + " Y" + std::to_string(i));
    rows.push_back("G2 X10 Y10 I5 J5");
    rows.push_back("M30");
    rows.push_back("O2000");
    rows.push_back("G0 X50 Y50");
    rows.push_back("G1 X60");
    rows.push_back("M99");
}

TEST_F(PlotFeedTest, AFedPlotHoldsTheMovesOfAPlotBuiltInOneGo) {
    MakeProgram(rows, int(PlotFeed::kSliceRows * 2 + 100));
    Backplot whole, fed;
    Whole(whole);
    ASSERT_TRUE(fed.Open(dir.string(), "fed").ok());
    PlotFeed feed;
    feed.Start(fed, Reader(), int64_t(rows.size()), Dialect::Fanuc, MachineProfile(), 0);
    RunToEnd(feed);
    EXPECT_GE(slices, 3);
    EXPECT_GT(whole.MoveCount(), PlotFeed::kSliceRows * 2);
    ExpectSame(All(whole), All(fed));
    EXPECT_EQ(feed.Figures().Rows, int64_t(rows.size()));
}

TEST_F(PlotFeedTest, AfterAnEditTheMovesBeforeItAreKeptAndTheRestMadeAgain) {
    MakeProgram(rows, 3000);
    Backplot fed;
    ASSERT_TRUE(fed.Open(dir.string(), "fed").ok());
    PlotFeed feed;
    feed.Start(fed, Reader(), int64_t(rows.size()), Dialect::Fanuc, MachineProfile(), 0);
    RunToEnd(feed);
    // Row 2001 (from 1) changes: X100 becomes X80, and a row goes in after it.
    rows[2000] = "G1 X80 Y1995";
    rows.insert(rows.begin() + 2001, "G1 X80 Y1995.5");
    int64_t keep = fed.FirstMoveFrom(2001);
    ASSERT_TRUE(fed.Truncate(keep).ok());
    feed.Start(fed, Reader(), int64_t(rows.size()), Dialect::Fanuc, MachineProfile(), keep);
    RunToEnd(feed);
    Backplot whole;
    Whole(whole);
    ExpectSame(All(whole), All(fed));
}

TEST_F(PlotFeedTest, AStoppedRunKeepsWhatItMadeAndANewOneStartsClean) {
    MakeProgram(rows, int(PlotFeed::kSliceRows * 4));
    Backplot fed;
    ASSERT_TRUE(fed.Open(dir.string(), "fed").ok());
    PlotFeed feed;
    feed.Start(fed, Reader(), int64_t(rows.size()), Dialect::Fanuc, MachineProfile(), 0);
    feed.Pump(1);
    feed.Stop();
    EXPECT_FALSE(feed.Running());
    int64_t kept = fed.MoveCount();
    ASSERT_TRUE(fed.Truncate(kept).ok());
    feed.Start(fed, Reader(), int64_t(rows.size()), Dialect::Fanuc, MachineProfile(), kept);
    RunToEnd(feed);
    Backplot whole;
    Whole(whole);
    ExpectSame(All(whole), All(fed));
}

} // namespace
} // namespace vantor

// A plot drawn while it grows and cut back after an edit: it must draw, pick and find rows as a
// plot built in one go from the same moves does.
#include "backplot/backplot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace vantor {
namespace {

class Lines : public PlotSurface {
  public:
    void Line(double x0, double y0, double x1, double y1, PlotPen pen) override {
        lines.push_back({x0, y0, x1, y1, double(int(pen)), double(tool)});
    }
    void SetTool(int t) override { tool = t; }
    std::vector<std::vector<double>> lines;
    int tool = 0;
};

// Move i: a feed along a spiral of short steps, row i + 1, tool by hundreds.
Move MoveAt(int64_t i) {
    Move m;
    m.Kind = i % 7 == 0 ? MoveKind::Rapid : MoveKind::Feed;
    m.Row = i + 1;
    m.Tool = int(i / 1000) + 1;
    double a = double(i) * 0.05, r = 10 + double(i) * 0.01;
    m.From[0] = r * std::cos(a), m.From[1] = r * std::sin(a), m.From[2] = double(i % 13);
    double b = double(i + 1) * 0.05, s = 10 + double(i + 1) * 0.01;
    m.To[0] = s * std::cos(b), m.To[1] = s * std::sin(b), m.To[2] = double((i + 1) % 13);
    return m;
}

class GrowingPlot : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("backplot_growing_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::vector<std::vector<double>> Draw(const Backplot &plot, const PlotCamera &camera,
                                          const PlotRequest &request = PlotRequest()) {
        Lines s;
        DrawBackplot(plot, camera, request, s);
        return s.lines;
    }
    std::filesystem::path dir;
};

// Sizes around the tile and group edges: 256 moves a tile, 16 tiles a group.
TEST_F(GrowingPlot, AGrowingPlotDrawsWhatABuiltOneDrawsAndACutOneWhatItKeeps) {
    const int64_t total = 256 * 16 * 2 + 300;
    for (int64_t cut : {int64_t(0), int64_t(1), int64_t(255), int64_t(256), int64_t(257),
                        int64_t(256 * 16), int64_t(256 * 16 + 5), total - 1}) {
        SCOPED_TRACE(cut);
        Backplot whole, grown;
        ASSERT_TRUE(whole.Open(dir.string(), "whole").ok());
        ASSERT_TRUE(grown.Open(dir.string(), "grown").ok());
        for (int64_t i = 0; i < total; ++i) {
            whole.Add(MoveAt(i));
            grown.Add(MoveAt(i < cut ? i : i + 50000)); // past the cut: other moves
        }
        ASSERT_TRUE(whole.Flush().ok());
        ASSERT_TRUE(grown.Truncate(cut).ok());
        EXPECT_EQ(grown.MoveCount(), cut);
        for (int64_t i = cut; i < total; ++i)
            grown.Add(MoveAt(i));
        ASSERT_TRUE(grown.Flush().ok());
        ASSERT_EQ(grown.MoveCount(), total);
        for (int a = 0; a < 3; ++a) {
            EXPECT_DOUBLE_EQ(grown.Extents().Min[a], whole.Extents().Min[a]);
            EXPECT_DOUBLE_EQ(grown.Extents().Max[a], whole.Extents().Max[a]);
        }
        // The whole view, and close in on move 3000 (every move there drawn one by one).
        PlotCamera fit = FitCamera(whole.Extents(), PlotView::Iso, 400, 300), close = fit;
        Move m = MoveAt(3000);
        ProjectToPlane(PlotView::Iso, m.From, close.CenterX, close.CenterY);
        close.Scale *= 40;
        PlotRequest request;
        request.CaretRow = 3000;
        for (const PlotCamera &camera : {fit, close}) {
            auto a = Draw(whole, camera, request), b = Draw(grown, camera, request);
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            EXPECT_EQ(a, b);
            EXPECT_FALSE(a.empty());
        }
        for (int64_t row : {int64_t(1), int64_t(257), int64_t(4200), total}) {
            EXPECT_EQ(grown.MoveOfRow(row), row - 1);
            EXPECT_EQ(grown.FirstMoveFrom(row), row - 1);
        }
        EXPECT_EQ(grown.FirstMoveFrom(total + 1), total);
        EXPECT_EQ(StepMoveRow(grown, 4200, 1), 4201);
        EXPECT_EQ(StepMoveRow(grown, 4200, -1), 4199);
    }
}

TEST_F(GrowingPlot, MovesOfAPlotNotYetFlushedToATileAreDrawnAndPicked) {
    Backplot plot;
    ASSERT_TRUE(plot.Open(dir.string()).ok());
    for (int64_t i = 0; i < 10; ++i)
        plot.Add(MoveAt(i));
    ASSERT_TRUE(plot.Flush().ok());
    PlotCamera camera = FitCamera(plot.Extents(), PlotView::Top, 200, 200);
    EXPECT_EQ(Draw(plot, camera).size(), 10u);
    Move m;
    ASSERT_TRUE(plot.ReadMove(4, m));
    double x0, y0, x1, y1;
    ToScreen(camera, m.From, x0, y0);
    ToScreen(camera, m.To, x1, y1);
    EXPECT_EQ(PickRow(plot, camera, (x0 + x1) / 2, (y0 + y1) / 2), 5);
}

TEST_F(GrowingPlot, TheToolOfEachMoveReachesTheSurfaceAndAMarkedBlockHasItsPen) {
    Backplot plot;
    ASSERT_TRUE(plot.Open(dir.string()).ok());
    for (int64_t i = 0; i < 2500; ++i)
        plot.Add(MoveAt(i));
    ASSERT_TRUE(plot.Flush().ok());
    PlotCamera camera = FitCamera(plot.Extents(), PlotView::Top, 400, 400);
    PlotRequest request;
    request.MarkFirstRow = 1001, request.MarkLastRow = 1010;
    int marked = 0;
    std::vector<int> tools(4);
    for (const auto &l : Draw(plot, camera, request)) {
        if (l[4] == double(int(PlotPen::Marked))) {
            ++marked;
            EXPECT_EQ(l[5], 2); // rows 1001 to 1010 are moves 1000 to 1009: tool 2
        }
        if (l[5] >= 1 && l[5] <= 3)
            ++tools[size_t(l[5])];
        else
            EXPECT_EQ(l[5], -1); // a node drawn whole
    }
    EXPECT_EQ(marked, 10);
    EXPECT_GT(tools[1], 0);
    EXPECT_GT(tools[3], 0);
}

// The extents of arcs are those of the arcs, not of their circles: a quarter arc, a half arc
// over the top, and an arc of three quarters, each in G17, G18 and G19.
TEST(PlotExtents, AnArcReachesOnlyAsFarAsItsSweep) {
    struct Case {
        double sweep;
        double lo[2], hi[2]; // in the plane's two axes, of a circle of radius 1 at 0 from (1, 0)
    } cases[] = {{M_PI / 2, {0, 0}, {1, 1}},
                 {-M_PI / 2, {0, -1}, {1, 0}},
                 {M_PI, {-1, 0}, {1, 1}},
                 {1.5 * M_PI, {-1, -1}, {1, 1}}};
    const int planes[][2] = {{0, 1}, {2, 0}, {1, 2}};
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("plot_extents_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const auto &plane : planes)
        for (const Case &c : cases) {
            Move m;
            m.Kind = MoveKind::Arc;
            m.P = plane[0], m.Q = plane[1];
            m.From[m.P] = 1;
            m.Sweep = c.sweep;
            m.To[m.P] = std::cos(c.sweep), m.To[m.Q] = std::sin(c.sweep);
            Backplot plot;
            ASSERT_TRUE(plot.Open(dir.string()).ok());
            plot.Add(m);
            ASSERT_TRUE(plot.Flush().ok());
            for (int k = 0; k < 2; ++k) {
                int axis = k == 0 ? m.P : m.Q;
                EXPECT_NEAR(plot.Extents().Min[axis], c.lo[k], 1e-12) << c.sweep << " " << axis;
                EXPECT_NEAR(plot.Extents().Max[axis], c.hi[k], 1e-12) << c.sweep << " " << axis;
            }
        }
    std::filesystem::remove_all(dir);
}

// An orbit that starts from a fixed view sees what that view sees; turned a quarter about Z
// from the front it is the side view.
TEST(PlotOrbit, AnOrbitAtAViewsAnglesProjectsAsThatView) {
    const double points[][3] = {{1, 2, 3}, {-4, 0.5, 2}, {0, 0, -7}};
    for (PlotView view : {PlotView::Top, PlotView::Front, PlotView::Side, PlotView::Iso}) {
        PlotCamera orbit;
        orbit.View = PlotView::Orbit;
        ViewAngles(view, orbit.Yaw, orbit.Pitch);
        for (const auto &p : points) {
            double u0, v0, u1, v1;
            ProjectToPlane(view, p, u0, v0);
            ProjectWith(orbit, p, u1, v1);
            EXPECT_NEAR(u0, u1, 1e-12) << int(view);
            EXPECT_NEAR(v0, v1, 1e-12) << int(view);
        }
    }
}

} // namespace
} // namespace vantor

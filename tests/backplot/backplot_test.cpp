// The backplot engine on small programs whose pictures are worked out by hand: what it draws is
// read back from a surface that records the segments.
#include "backplot/backplot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vantor {
namespace {

struct Segment {
    double X0, Y0, X1, Y1;
    PlotPen Pen;
};

class RecordingSurface : public PlotSurface {
  public:
    void Line(double x0, double y0, double x1, double y1, PlotPen pen) override {
        segments.push_back({x0, y0, x1, y1, pen});
    }
    std::vector<Segment> segments;
};

class BackplotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("backplot_test_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void Plot(const std::string &program, const MachineProfile &profile = MachineProfile()) {
        ASSERT_TRUE(plot.Open(dir.string()).ok());
        StringRowSource source = StringRowSource::FromText(program);
        MotionFigures f;
        ASSERT_TRUE(plot.Build(source, Dialect::Fanuc, profile, f).ok());
    }
    std::vector<Segment> Draw(PlotView view, const PlotRequest &request = PlotRequest(),
                              int w = 800, int h = 600) {
        camera = FitCamera(plot.Extents(), view, w, h);
        RecordingSurface s;
        DrawBackplot(plot, camera, request, s);
        return s.segments;
    }
    void Screen(double x, double y, double z, double &sx, double &sy) const {
        double p[3] = {x, y, z};
        ToScreen(camera, p, sx, sy);
    }

    std::filesystem::path dir;
    Backplot plot;
    PlotCamera camera;
};

TEST_F(BackplotTest, ARectangleFillsTheImageLessItsMarginWithFeedsSolidAndRapidsApart) {
    Plot("G90 G0 X0 Y0 Z0\nG1 X100 F100\nY50\nX0\nY0\nG0 X0 Y0 Z5\nM30\n");
    // The rapid to the start is no move (the machine starts at zero); the last rapid is in Z.
    std::vector<Segment> s = Draw(PlotView::Top);
    ASSERT_EQ(s.size(), 5u);
    // 100 x 50 in 800 x 600 less 5 %: the width limits, 720 / 100 pixels per mm.
    EXPECT_NEAR(camera.Scale, 7.2, 1e-9);
    EXPECT_NEAR(s[0].X0, 40, 1e-9);             // X0 at the left margin
    EXPECT_NEAR(s[0].X1, 760, 1e-9);            // X100 at the right one
    EXPECT_NEAR(s[0].Y0, 300 + 25 * 7.2, 1e-9); // Y0 below the middle: Y is up
    EXPECT_NEAR(s[1].Y1, 300 - 25 * 7.2, 1e-9);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s[size_t(i)].Pen, PlotPen::Feed);
    EXPECT_EQ(s[4].Pen, PlotPen::Rapid);
}

struct CircleCase {
    const char *program;
    PlotView view;
    int bulge; // -1: up on the screen, 1: down
};

// Half circles from one end of a diameter to the other; which half is drawn shows the sense.
const CircleCase kCircles[] = {
    {"G90 G17 G0 X10 Y0 Z0\nG3 X-10 Y0 I-10 J0 F100\nM30\n", PlotView::Top, -1},
    {"G90 G17 G0 X10 Y0 Z0\nG2 X-10 Y0 I-10 J0 F100\nM30\n", PlotView::Top, 1},
    // G18 turns counter-clockwise seen from +Y: from the front (seen from -Y) it is clockwise.
    {"G90 G18 G0 X10 Y0 Z0\nG3 X-10 Z0 I-10 K0 F100\nM30\n", PlotView::Front, 1},
    {"G90 G18 G0 X10 Y0 Z0\nG2 X-10 Z0 I-10 K0 F100\nM30\n", PlotView::Front, -1},
    {"G90 G19 G0 X0 Y10 Z0\nG3 Y-10 Z0 J-10 K0 F100\nM30\n", PlotView::Side, -1},
    {"G90 G19 G0 X0 Y10 Z0\nG2 Y-10 Z0 J-10 K0 F100\nM30\n", PlotView::Side, 1},
};

TEST_F(BackplotTest, ArcsInEachPlaneBulgeOnTheirSideAndStayWithinHalfAPixel) {
    for (const CircleCase &c : kCircles) {
        SCOPED_TRACE(c.program);
        Plot(c.program);
        std::vector<Segment> s = Draw(c.view);
        ASSERT_GT(s.size(), 8u);
        double cx, cy;
        Screen(0, 0, 0, cx, cy);
        double r = 10 * camera.Scale, far = 0;
        for (const Segment &g : s) {
            if (g.Pen != PlotPen::Feed)
                continue; // the rapid to the start
            // Ends on the circle; chords no further than half a pixel inside it.
            EXPECT_NEAR(std::hypot(g.X1 - cx, g.Y1 - cy), r, 1e-6);
            double mid = std::hypot((g.X0 + g.X1) / 2 - cx, (g.Y0 + g.Y1) / 2 - cy);
            EXPECT_GE(mid, r - 0.5 - 1e-9);
            if (std::fabs(g.Y1 - cy) > std::fabs(far))
                far = g.Y1 - cy;
        }
        EXPECT_NEAR(far, c.bulge * r, 1e-6);
    }
}

TEST_F(BackplotTest, ArcsAreDividedByTheZoomNotByACount) {
    Plot("G90 G0 X10 Y0\nG3 X10 Y0 I-10 J0 F100\nM30\n");
    size_t fitted = Draw(PlotView::Top).size();
    ZoomAt(camera, 400, 300, 16);
    RecordingSurface s;
    DrawBackplot(plot, camera, PlotRequest(), s);
    EXPECT_GT(s.segments.size(), fitted * 3); // sqrt(16) times as many chords, less culling
}

TEST_F(BackplotTest, DrillCyclesReturnToTheInitialLevelWithG98AndToRWithG99) {
    Plot("G90 G0 X0 Y0 Z10\nG98 G81 X0 Y0 Z-5 R2 F100\nX10\nG80\n"
         "G99 G81 X20 Y0 Z-5 R2 F100\nX30\nG80\nM30\n");
    struct Hole {
        int64_t row;
        double x, top;
    } holes[] = {{2, 0, 10}, {3, 10, 10}, {5, 20, 2}, {6, 30, 2}};
    for (const Hole &h : holes) {
        SCOPED_TRACE(h.row);
        double bottom = 1e9, lastZ = 0;
        bool plunged = false;
        Move m;
        for (int64_t i = plot.MoveOfRow(h.row); plot.ReadMove(i, m) && m.Row == h.row; ++i) {
            if (m.Kind == MoveKind::Feed) {
                plunged = true;
                EXPECT_DOUBLE_EQ(m.To[0], h.x);
                EXPECT_DOUBLE_EQ(m.From[2], 2); // feeds from R
            }
            bottom = std::min(bottom, m.To[2]);
            lastZ = m.To[2];
        }
        EXPECT_TRUE(plunged);
        EXPECT_DOUBLE_EQ(bottom, -5);
        EXPECT_DOUBLE_EQ(lastZ, h.top);
    }
    // From the front the plunges are upright feeds at the holes' X.
    std::vector<Segment> s = Draw(PlotView::Front);
    int plunges = 0;
    for (const Segment &g : s)
        if (g.Pen == PlotPen::Feed) {
            ++plunges;
            EXPECT_NEAR(g.X0, g.X1, 1e-9);
            EXPECT_GT(g.Y1, g.Y0); // downward on the screen
        }
    EXPECT_EQ(plunges, 4);
}

TEST_F(BackplotTest, AnIncrementalSquareClosesWhereItStarted) {
    Plot("G90 G0 X5 Y5\nG91 G1 X10 F100\nY10\nX-10\nY-10\nG90\nM30\n");
    ASSERT_EQ(plot.MoveCount(), 5);
    Move m;
    ASSERT_TRUE(plot.ReadMove(4, m));
    EXPECT_DOUBLE_EQ(m.To[0], 5);
    EXPECT_DOUBLE_EQ(m.To[1], 5);
    EXPECT_DOUBLE_EQ(plot.Extents().Max[0], 15);
    EXPECT_DOUBLE_EQ(plot.Extents().Max[1], 15);
}

TEST_F(BackplotTest, AG53MoveGoesToTheMachinePointInTheWorkCoordinates) {
    MachineProfile profile;
    profile.WorkOffset[0][0] = 100;
    profile.WorkOffset[0][2] = -50;
    Plot("G90 G54 G0 X0 Y0 Z0\nG1 X10 F100\nG53 G0 Z0\nG53 X0\nM30\n", profile);
    Move m;
    ASSERT_TRUE(plot.ReadMove(plot.MoveOfRow(3), m));
    EXPECT_TRUE(m.Machine);
    EXPECT_DOUBLE_EQ(m.To[2], 50); // machine Z0 is 50 above the work zero
    ASSERT_TRUE(plot.ReadMove(plot.MoveOfRow(4), m));
    EXPECT_DOUBLE_EQ(m.To[0], -100);
    EXPECT_DOUBLE_EQ(plot.Extents().Min[0], -100);
}

TEST_F(BackplotTest, AClickFindsTheRowOfTheNearestMoveAndStepsGoMoveByMove) {
    Plot("G90 G0 X0 Y0 Z0\nG1 X100 F100\nY50\nX0\n(NOTE)\nY0\nM30\n");
    Draw(PlotView::Top);
    double x, y;
    Screen(50, 0, 0, x, y);
    EXPECT_EQ(PickRow(plot, camera, x, y + 3), 2);
    Screen(100, 25, 0, x, y);
    EXPECT_EQ(PickRow(plot, camera, x - 2, y), 3);
    Screen(0, 30, 0, x, y);
    EXPECT_EQ(PickRow(plot, camera, x, y), 6); // the row after the comment
    Screen(50, 25, 0, x, y);
    EXPECT_EQ(PickRow(plot, camera, x, y), 0); // the middle is far from every move
    EXPECT_EQ(StepMoveRow(plot, 2, 1), 3);
    EXPECT_EQ(StepMoveRow(plot, 4, 1), 6);
    EXPECT_EQ(StepMoveRow(plot, 6, -1), 4);
    EXPECT_EQ(StepMoveRow(plot, 2, -1), 2); // nothing before the first move
}

TEST_F(BackplotTest, TheCaretRowIsHighlightedAndThePathBeforeItDone) {
    Plot("G90 G0 X0 Y0 Z0\nG1 X100 F100\nY50\nX0\nY0\nM30\n");
    PlotRequest r;
    r.CaretRow = 4;
    std::vector<Segment> s = Draw(PlotView::Top, r);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].Pen, PlotPen::DoneFeed);
    EXPECT_EQ(s[1].Pen, PlotPen::DoneFeed);
    EXPECT_EQ(s[2].Pen, PlotPen::Current);
    EXPECT_EQ(s[3].Pen, PlotPen::Feed);
    r = PlotRequest();
    r.FirstRow = 3, r.LastRow = 4;
    EXPECT_EQ(Draw(PlotView::Top, r).size(), 2u);
}

TEST_F(BackplotTest, ALongProgramDrawsSegmentsByThePixelsNotByItsLength) {
    // A dense zigzag: 200,000 moves in a 100 x 80 image.
    ASSERT_TRUE(plot.Open(dir.string()).ok());
    Move m;
    m.Kind = MoveKind::Feed;
    for (int64_t i = 0; i < 200000; ++i) {
        m.Row = i + 1;
        std::copy(m.To, m.To + 3, m.From);
        m.To[0] = double(i % 1000) / 10;
        m.To[1] = (i % 2) ? 80 : 0;
        plot.Add(m);
    }
    ASSERT_TRUE(plot.Finish().ok());
    EXPECT_GT(plot.Levels(), 2);
    RecordingSurface s;
    camera = FitCamera(plot.Extents(), PlotView::Top, 100, 80);
    PlotCounts counts = DrawBackplot(plot, camera, PlotRequest(), s);
    EXPECT_LT(counts.Segments, 100 * 80);
    EXPECT_GT(counts.Collapsed, 0);
    // Zoomed far in on one corner, only the tiles there are read.
    ZoomAt(camera, 0, 80, 1000);
    PlotCounts close = DrawBackplot(plot, camera, PlotRequest(), s);
    EXPECT_LT(close.Nodes, counts.Nodes + 2000);
    // Every move is still there to be read back.
    Move last;
    ASSERT_TRUE(plot.ReadMove(199999, last));
    EXPECT_EQ(last.Row, 200000);
    EXPECT_FALSE(plot.ReadMove(200000, last));
}

} // namespace
} // namespace vantor

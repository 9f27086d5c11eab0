// The backplot on the headless platform's drawing surface, and the refusals of `vantor --plot`.
#include "app/plot_command.h"
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vantor {
namespace {

class PlotCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetPlatform(&platform);
        dir = std::filesystem::temp_directory_path() /
              ("plot_command_test_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        SetPlatform(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::string Write(const std::string &name, const std::string &text) {
        std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }
    HeadlessPlatform platform;
    std::filesystem::path dir;
};

TEST_F(PlotCommandTest, FeedsAreDarkAndSolidAndRapidsLightAndDashedOnWhite) {
    Backplot plot;
    ASSERT_TRUE(plot.Open(dir.string()).ok());
    StringRowSource source = StringRowSource::FromText("G90 G0 X10 Y10\nG1 X20 F100\nG0 Z5\nM30\n");
    MotionFigures f;
    ASSERT_TRUE(plot.Build(source, Dialect::Fanuc, MachineProfile(), f).ok());
    std::unique_ptr<DrawingSurface> s = Plat().CreateDrawingSurface(200, 100);
    DrawPlotOn(*s, plot, FitCamera(plot.Extents(), PlotView::Top, 200, 100), PlotRequest());
    auto &h = static_cast<HeadlessDrawingSurface &>(*s);
    EXPECT_EQ(h.Background, kWhite);
    ASSERT_EQ(h.Strokes.size(), 3u);
    auto luma = [](Color c) { return (c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF); };
    EXPECT_TRUE(h.Strokes[0].Dashed);
    EXPECT_FALSE(h.Strokes[1].Dashed);
    EXPECT_LT(luma(h.Strokes[1].Pen), luma(h.Strokes[0].Pen));
    EXPECT_TRUE(h.Strokes[2].Dashed);
}

TEST_F(PlotCommandTest, ARefusedRunSaysWhyAndLeavesNoPicture) {
    std::string program = Write("a.nc", "G90 G0 X0 Y0\nG1 X10 F100\nM30\n");
    std::string empty = Write("b.nc", "(NOTHING)\nM30\n");
    std::string png = (dir / "out.png").string();
    struct Case {
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        {{program}, "--png OUT is needed"},
        {{"--png", png}, "a file is needed"},
        {{program, "--png", png, "--view", "under"}, "unknown view under"},
        {{program, "--png", png, "--size", "800"}, "the size is"},
        {{program, "--png", png, "--rows", "5-2"}, "the rows are"},
        {{program, "--png", png, "--dialect", "none"}, "unknown dialect none"},
        {{(dir / "missing.nc").string(), "--png", png}, "missing.nc"},
        {{empty, "--png", png}, "no moves to draw"},
        // The headless surface has no raster to write.
        {{program, "--png", png}, "cannot write the picture"},
    };
    for (const Case &c : cases) {
        std::ostringstream err;
        EXPECT_EQ(RunPlotCommand(c.args, dir.string(), err), 2) << c.says;
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        EXPECT_FALSE(std::filesystem::exists(png));
        EXPECT_FALSE(std::filesystem::exists(png + ".part"));
    }
}

} // namespace
} // namespace vantor

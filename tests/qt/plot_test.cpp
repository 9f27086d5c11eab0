// `vantor --plot` end to end: the program paints the picture with Qt into a PNG, no desktop.
#include "tests/qt/qt_test_support.h"

#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace vantor {
namespace {

int RunPlot(const QStringList &args) {
    QProcess p;
    p.start(VANTOR_PROGRAM, QStringList{"--plot"} + args);
    p.waitForFinished(60000);
    if (p.exitCode() != 0)
        ADD_FAILURE() << p.readAllStandardError().toStdString();
    return p.exitCode();
}

bool Dark(const QImage &image, int x, int y) {
    // Anywhere within a pixel of (x, y): the line may fall between pixels.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(image.pixel(x + dx, y + dy)) < 160)
                return true;
    return false;
}

TEST(PlotCommand, ARectangleIsDrawnDarkOnWhiteFillingTheImageLessTheMargin) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("plot_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string program = (dir / "rect.nc").string(), png = (dir / "rect.png").string();
    WriteAll(program, "G90 G0 X0 Y0\nG1 X100 F100\nY50\nX0\nY0\nM30\n");
    ASSERT_EQ(RunPlot({QString::fromStdString(program), "--png", QString::fromStdString(png)}), 0);
    QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.width(), 800);
    ASSERT_EQ(image.height(), 600);
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(400, 300), qRgb(255, 255, 255));
    // 100 x 50 mm: 7.2 pixels per mm from x 40 to 760 and y 120 to 480.
    EXPECT_TRUE(Dark(image, 400, 480)); // Y0 edge at the bottom
    EXPECT_TRUE(Dark(image, 400, 120));
    EXPECT_TRUE(Dark(image, 40, 300));
    EXPECT_TRUE(Dark(image, 760, 300));
    EXPECT_FALSE(Dark(image, 400, 200));

    ASSERT_EQ(RunPlot({QString::fromStdString(program), "--png", QString::fromStdString(png),
                       "--size", "320x200", "--view", "front"}),
              0);
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(320, 200));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vantor

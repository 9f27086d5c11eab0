// The plot's work files are made new: a link left under a work file's name (planted by another
// user where the folder is shared, or an ended run's) is never written through.
#include "backplot/backplot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace vantor {
namespace {

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(PlotFiles, ALinkUnderAWorkFilesNameIsNotWrittenThrough) {
    char folder[] = "/tmp/vantor-plot-files-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string dir = folder, victim = dir + "/private";
    std::ofstream(victim) << "private\n";
    for (const char *name : {"/t.moves", "/t.level0", "/t.level1"})
        ASSERT_EQ(::symlink(victim.c_str(), (dir + name).c_str()), 0);
    {
        Backplot plot;
        ASSERT_TRUE(plot.Open(dir, "t").ok());
        Move move;
        move.Kind = MoveKind::Feed;
        for (int i = 0; i < 70000; ++i) { // enough moves for nodes of two levels
            move.Row = i + 1;
            move.From[0] = i % 100, move.To[0] = (i + 1) % 100;
            plot.Add(move);
        }
        ASSERT_TRUE(plot.Finish().ok());
        EXPECT_GT(plot.MoveCount(), 0);
    }
    EXPECT_EQ(ReadAll(victim), "private\n");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace vantor

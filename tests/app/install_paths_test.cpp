// Where an installed editor finds its own files: PREFIX/share/vantor beside PREFIX/bin.
#include "app/app.h"
#include "platform/install_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

class InstallPaths : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("vantor-install-" + std::to_string(::getpid()));
        fs::create_directories(root / "bin");
    }
    void TearDown() override { fs::remove_all(root); }
    void Put(const fs::path &file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "<!DOCTYPE html><html></html>\n";
    }
    fs::path root;
};

TEST_F(InstallPaths, TheDataFolderIsShareVantorBesideBin) {
    EXPECT_EQ(ProgramDataDirFor((root / "bin").string()), "") << "nothing installed yet";
    fs::create_directories(root / "share/vantor/examples");
    EXPECT_EQ(ProgramDataDirFor((root / "bin").string()), "") << "a folder without the help";
    Put(root / "share/vantor/vantor-help.html");
    EXPECT_EQ(ProgramDataDirFor((root / "bin").string()), (root / "share/vantor").string());
    // Reached through a link to the prefix, the real folder is named.
    fs::create_directory_symlink(root, root.string() + "-link");
    EXPECT_EQ(ProgramDataDirFor(root.string() + "-link/bin"), (root / "share/vantor").string());
    fs::remove(root.string() + "-link");
    EXPECT_EQ(ProgramDataDirFor(""), "");
}

TEST_F(InstallPaths, ABuildFolderUsesTheHelpBuiltIntoTheProgram) {
    // The tests run from the build folder, which has no share/vantor beside it.
    EXPECT_EQ(ProgramDataDir(), "");
    EXPECT_EQ(ShippedHelpDocument(), "");
    EXPECT_EQ(ProgramFilesHelp(), "\nHelp document: built into the program\n");
}

} // namespace
} // namespace vantor

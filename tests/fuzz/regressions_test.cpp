// Every input a fuzz target was ever given that broke it, kept in regressions/<target>/,
// and the corpus programs as a start, run through the targets in the ordinary test suite.
#include "tests/fuzz/fuzz_targets.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vantor::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesUnder(const fs::path &dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

int RunFile(TargetFn run, const fs::path &path) {
    std::string bytes = ReadBytes(path.string());
    return run(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
}

class FuzzRegressions : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzRegressions, KeptInputsAndCorpusProgramsKeepTheInvariants) {
    const Target &target = GetParam();
    std::vector<fs::path> inputs =
        FilesUnder(fs::path(VANTOR_FUZZ_DIR) / "regressions" / target.name);
    for (const fs::path &p : FilesUnder(VANTOR_CORPUS_DIR))
        if (p.filename() != "SOURCES.md")
            inputs.push_back(p);
    ASSERT_FALSE(inputs.empty());
    for (const fs::path &input : inputs)
        EXPECT_EQ(RunFile(target.run, input), 0) << target.name << " broke on " << input;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressions, ::testing::ValuesIn(Targets()),
                         [](const ::testing::TestParamInfo<Target> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace vantor::fuzz

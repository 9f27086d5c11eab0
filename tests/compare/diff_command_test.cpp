// vantor --diff FILE2 FILE1: the report on standard output with LF line ends, exit 0 / 1 / 2,
// messages naming the file or the usage, and no work files left behind.
#include "compare/diff_command.h"
#include "tests/compare/compare_fixture.h"

#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace vantor::testing {
namespace {

class DiffCommand : public CompareTest {
  protected:
    void SetUp() override {
        CompareTest::SetUp();
        const char *tmp = std::getenv("TMPDIR");
        previousTmp = tmp ? tmp : "";
        hadTmp = tmp != nullptr;
        workRoot = dir + "/tmp";
        std::filesystem::create_directory(workRoot);
        ::setenv("TMPDIR", workRoot.c_str(), 1);
        left = dir + "/left.nc";
        right = dir + "/right.nc";
    }
    void TearDown() override {
        if (hadTmp)
            ::setenv("TMPDIR", previousTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        CompareTest::TearDown();
    }

    // vantor --diff args...
    int Diff(const std::vector<std::string> &args) {
        std::ostringstream o, e;
        int rc = RunDiffCommand(args, o, e);
        out = o.str();
        err = e.str();
        return rc;
    }
    bool WorkFilesLeft() const { return !std::filesystem::is_empty(workRoot); }

    std::string workRoot, previousTmp, left, right, out, err;
    bool hadTmp = false;
};

TEST_F(DiffCommand, IdenticalFilesEndWithZeroAndTheReport) {
    WriteBytes(left, "G00 X0\r\nM30\r\n");
    WriteBytes(right, "G00 X0\r\nM30\r\n");
    EXPECT_EQ(Diff({right, left}), 0);
    std::string heading(80, ' ');
    heading.replace(2, std::min<size_t>(42, left.size()), left, 0, 42);
    heading.replace(45, std::min<size_t>(35, right.size()), right, 0, 35);
    EXPECT_EQ(
        out,
        heading.substr(0, 80) + "\n\n\n" +
            "G00 X0                              <===> G00 X0                              \n"
            "M30                                 <===> M30                                 \n");
    EXPECT_EQ(err, "");
    EXPECT_FALSE(WorkFilesLeft());
}

TEST_F(DiffCommand, DifferentFilesEndWithOne) {
    WriteBytes(left, "A\nB\nC\n");
    WriteBytes(right, "A\nX\nC\n");
    EXPECT_EQ(Diff({right, left, "--differences-only"}), 1);
    EXPECT_EQ(out.substr(out.find("\n\n\n") + 3),
              "B                                   <MOD> X                                   \n");
    EXPECT_EQ(out.find('\r'), std::string::npos);
    EXPECT_FALSE(WorkFilesLeft());
}

TEST_F(DiffCommand, FileTwoComesFirst) {
    WriteBytes(left, "A\nB\n");
    WriteBytes(right, "A\n");
    EXPECT_EQ(Diff({right, left, "--differences-only"}), 1);
    EXPECT_NE(out.find("B                                   <-INS \n"), std::string::npos)
        << "B is a line of file 1, the second name";
}

TEST_F(DiffCommand, OptionsReachTheEngine) {
    WriteBytes(left, "G01 X1\n");
    WriteBytes(right, "G01X1\n");
    EXPECT_EQ(Diff({right, left}), 1);
    EXPECT_EQ(Diff({"--ignore-spaces", right, left}), 0);

    WriteBytes(left, "P\nQ\nR\nS\n");
    WriteBytes(right, "P\nX\nY\nZ\nQ\nR\nS\n");
    ASSERT_EQ(Diff({right, left, "--differences-only", "--look-ahead", "3"}), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3 + 3) << out;
    ASSERT_EQ(Diff({right, left, "--differences-only", "--look-ahead=1"}), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3 + 6) << out;
}

TEST_F(DiffCommand, AFileThatCannotBeReadEndsWithTwoAndItsName) {
    WriteBytes(left, "A\n");
    std::string missing = dir + "/missing.nc";
    EXPECT_EQ(Diff({missing, left}), 2);
    EXPECT_EQ(err, "vantor: " + missing + ": No such file or directory\n");
    EXPECT_EQ(out, "");
    EXPECT_EQ(Diff({right, missing}), 2);
    EXPECT_EQ(err, "vantor: " + missing + ": No such file or directory\n");
    EXPECT_EQ(Diff({dir, left}), 2);
    EXPECT_EQ(err, "vantor: " + dir + ": Is a directory\n");
    EXPECT_FALSE(WorkFilesLeft());
}

// A FIFO as either file is refused as not a regular file: nothing waits on it.
TEST_F(DiffCommand, AFifoIsRefusedAndNotWaitedOn) {
    WriteBytes(left, "A\n");
    std::string fifo = dir + "/fifo.nc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(30); // fails instead of hanging
    const std::vector<std::string> cases[] = {
        {fifo, left}, {left, fifo}, {"--unified", fifo, left}};
    for (const auto &args : cases) {
        EXPECT_EQ(Diff(args), 2);
        EXPECT_EQ(err, "vantor: " + fifo + ": not a regular file\n");
        EXPECT_EQ(out, "");
    }
    ::alarm(0);
    EXPECT_FALSE(WorkFilesLeft());
}

struct UsageCase {
    const char *name;
    std::vector<std::string> args; // "L" and "R" stand for the two files
    const char *message;
};

class DiffUsage : public DiffCommand, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(DiffUsage, EndsWithTwoAndTheUsage) {
    WriteBytes(left, "A\n");
    WriteBytes(right, "A\n");
    std::vector<std::string> args;
    for (const std::string &a : GetParam().args)
        args.push_back(a == "L" ? left : a == "R" ? right : a);
    EXPECT_EQ(Diff(args), 2);
    EXPECT_EQ(err, std::string("vantor: --diff: ") + GetParam().message +
                       "\nUsage: " + DiffCommandUsage() + "\n");
    EXPECT_EQ(out, "");
    EXPECT_FALSE(WorkFilesLeft());
}

const UsageCase kUsageCases[] = {
    {"NoFiles", {}, "two files are needed"},
    {"OneFile", {"R"}, "two files are needed"},
    {"ThreeFiles", {"R", "L", "L"}, "two files are needed"},
    {"LookAheadZero",
     {"R", "L", "--look-ahead", "0"},
     "the look-ahead must be a number from 1 to 99"},
    {"LookAhead100",
     {"R", "L", "--look-ahead=100"},
     "the look-ahead must be a number from 1 to 99"},
    {"LookAheadLetters",
     {"R", "L", "--look-ahead", "ab"},
     "the look-ahead must be a number from 1 to 99"},
    {"LookAheadMissing",
     {"R", "L", "--look-ahead"},
     "the look-ahead must be a number from 1 to 99"},
    {"UnknownOption", {"R", "L", "--brief"}, "unknown option --brief"},
};
INSTANTIATE_TEST_SUITE_P(Usage, DiffUsage, ::testing::ValuesIn(kUsageCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(DiffCommand, NamesAfterTwoDashesAreFiles) {
    std::string dashed = dir + "/--odd.nc";
    WriteBytes(dashed, "A\n");
    WriteBytes(left, "A\n");
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    EXPECT_EQ(Diff({"--", "--odd.nc", left}), 0) << err;
    std::filesystem::current_path(previous);
}

TEST_F(DiffCommand, HelpListsTheCommand) {
    EXPECT_EQ(Diff({"--help"}), 0);
    EXPECT_NE(out.find(DiffCommandUsage()), std::string::npos);
}

} // namespace
} // namespace vantor::testing

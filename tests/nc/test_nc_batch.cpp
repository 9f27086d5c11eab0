// The NC utilities from the command line: byte for byte the file the dialog saves, in place,
// with -o and with --rows; usage errors; many files with failures among them; an interrupted
// run; the progress bar on a terminal; the help.
#include "app/app.h"
#include "app/nc_batch.h"
#include "tests/nc/nc_flows.h"
#include "tests/support/other_user.h"
#include "tests/support/test_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <pty.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string &path) { return EditorSession::ReadFile(path); }

void WriteFile(const std::string &path, const std::string &content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string ReadStream(std::FILE *f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        text.append(buffer, n);
    return text;
}

struct Result {
    int code;
    std::string out, err;
};

// The command line run in this process, as main() runs it.
Result RunCommand(const std::vector<std::string> &args) {
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    int code = RunUtilityCommand(args, out, err);
    Result r{code, ReadStream(out), ReadStream(err)};
    std::fclose(out);
    std::fclose(err);
    return r;
}

// A scratch folder that is also $TMPDIR, so that the run's own files can be seen to go.
class Scratch {
  public:
    Scratch() {
        dir = MakeTestDirectory("vantor-batch-test");
        const char *tmp = std::getenv("TMPDIR");
        savedTmp_ = tmp ? tmp : "";
        hadTmp_ = tmp != nullptr;
        fs::create_directory(dir + "/tmp");
        ::setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
    }
    ~Scratch() {
        if (hadTmp_)
            ::setenv("TMPDIR", savedTmp_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Copy(const std::string &corpusName, const std::string &as) const {
        std::string path = dir + "/" + as;
        fs::copy_file(EditorSession::CorpusPath(corpusName), path,
                      fs::copy_options::overwrite_existing);
        return path;
    }
    bool NothingLeftInTmp() const { return fs::is_empty(dir + "/tmp"); }
    std::string dir;

  private:
    std::string savedTmp_;
    bool hadTmp_ = false;
};

// One utility with its parameters, as the dialog is filled in and as the command line says.
struct UtilityCase {
    const char *name;
    std::function<void(EditorSession &)> dialog;
    std::vector<std::string> args;
};

std::vector<UtilityCase> UtilityCases() {
    return {
        {"renumber",
         [](EditorSession &ed) {
             Renumber(ed, {"10", "5", "5", "0", true});
         },
         {"--renumber", "--start", "10", "--increment", "5", "--digits", "5", "--number-all"}},
        {"renumber-limit",
         [](EditorSession &ed) {
             Renumber(ed, {"1", "1", "4", "50", false});
         },
         {"--renumber", "--limit", "50"}},
        {"strip", [](EditorSession &ed) { Strip(ed); }, {"--strip"}},
        {"shift",
         [](EditorSession &ed) { Shift(ed, "-1.25", "3", "XZ"); },
         {"--shift", "-1.25", "--axes", "zx", "--precision", "3"}},
        {"scale",
         [](EditorSession &ed) { Scale(ed, "2.5", "4", "XYIJ"); },
         {"--scale", "2.5", "--axes", "jixy", "--precision", "4"}},
        {"abs-to-inc",
         [](EditorSession &ed) { AbsToIncr(ed, "4", "XY"); },
         {"--abs-to-inc", "--axes", "XY", "--precision", "4"}},
        {"inc-to-abs",
         [](EditorSession &ed) { IncrToAbs(ed, "", "Z"); },
         {"--inc-to-abs", "--axes", "z"}},
    };
}

const char *const kPrograms[] = {"haas_O58215_lathe.nc", "linuxcnc_cap.ngc", "sprayer_7997A.NC",
                                 "cead_sinumerik_edge_cases.mpf", "linuxcnc_metric_pipe.ngc"};

// The file the dialog path saves: the program opened, rows first..last marked (1-based; 0:
// none), the dialog filled in, Ctrl+S.
std::string DialogResult(const std::string &program, const UtilityCase &c, int first, int last) {
    EditorSession ed;
    std::string path = ed.OpenCorpus(program);
    if (first > 0) {
        for (int i = 1; i < first; ++i)
            ed.Key(VK_DOWN);
        for (int i = first; i <= last; ++i)
            ed.Key(VK_DOWN, true);
    }
    c.dialog(ed);
    ed.Key('S', false, true);
    ed.ExpectNoSurprises();
    return ReadFile(path);
}

enum class Mode { InPlace, Output, Rows };

TEST(NcBatch, EachUtilityGivesTheFileTheDialogSaves) {
    for (const char *program : kPrograms) {
        for (const UtilityCase &c : UtilityCases()) {
            for (Mode mode : {Mode::InPlace, Mode::Output, Mode::Rows}) {
                SCOPED_TRACE(std::string(program) + " " + c.name + " mode " +
                             std::to_string(static_cast<int>(mode)));
                const int first = mode == Mode::Rows ? 3 : 0, last = mode == Mode::Rows ? 9 : 0;
                std::string expected = DialogResult(program, c, first, last);
                Scratch s;
                std::string input = s.Copy(program, "input");
                const std::string original = ReadFile(input);
                std::vector<std::string> args = c.args;
                if (mode == Mode::Output)
                    args.insert(args.end(), {"-o", s.dir + "/out"});
                if (mode == Mode::Rows)
                    args.insert(args.end(), {"--rows", "3-9"});
                args.push_back(input);
                Result r = RunCommand(args);
                EXPECT_EQ(r.code, 0) << r.err;
                if (mode == Mode::Output) {
                    EXPECT_EQ(ReadFile(s.dir + "/out"), expected);
                    EXPECT_EQ(ReadFile(input), original) << "-o leaves the input as it was";
                } else {
                    EXPECT_EQ(ReadFile(input), expected);
                }
                EXPECT_TRUE(s.NothingLeftInTmp());
            }
        }
    }
}

TEST(NcBatch, StdoutGivesTheSameBytesAndLeavesTheFiles) {
    Scratch s;
    // A running editor's home: its settings and hand-off file are not touched.
    std::string home = s.dir + "/home";
    fs::create_directory(home);
    WriteFile(home + "/VTED.INI", std::string(2224, '\x11'));
    WriteFile(home + "/newnm.fil", "/some/part.nc");
    const char *savedHome = std::getenv("VANTOR_HOME");
    std::string saved = savedHome ? savedHome : "";
    ::setenv("VANTOR_HOME", home.c_str(), 1);
    std::string a = s.Copy("linuxcnc_cap.ngc", "a.ngc"), b = s.Copy("haas_O58215_lathe.nc", "b.nc");
    const UtilityCase shift = UtilityCases()[3];
    std::string expected = DialogResult("linuxcnc_cap.ngc", shift, 0, 0) +
                           DialogResult("haas_O58215_lathe.nc", shift, 0, 0);
    std::vector<std::string> args = shift.args;
    args.insert(args.end(), {"--stdout", a, b});
    Result r = RunCommand(args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(ReadFile(a), ReadFile(EditorSession::CorpusPath("linuxcnc_cap.ngc")));
    EXPECT_TRUE(s.NothingLeftInTmp()) << "nor an editor's work directory made";
    EXPECT_EQ(ReadFile(home + "/VTED.INI"), std::string(2224, '\x11'));
    EXPECT_EQ(ReadFile(home + "/newnm.fil"), "/some/part.nc");
    EXPECT_EQ(std::distance(fs::directory_iterator(home), fs::directory_iterator()), 2);
    if (savedHome)
        ::setenv("VANTOR_HOME", saved.c_str(), 1);
    else
        ::unsetenv("VANTOR_HOME");
}

// A value a dialog would refuse is refused naming the option, before any file is touched.
TEST(NcBatch, UsageErrorsEndWithTwoAndTouchNothing) {
    Scratch s;
    std::string file = s.Copy("haas_O58215_lathe.nc", "part.nc");
    const std::string original = ReadFile(file);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--renumber", "--bogus", file}, "vantor: unknown option --bogus for --renumber\n"},
        {{"--renumber", "--start", "1O", file},
         "vantor: --start: \"1O\" is refused by the RENUMBER dialog, which takes at most 9 "
         "characters of \"0123456789\"\n"},
        {{"--shift", "1.5", "--axes", "X", "--precision", "10", file},
         "vantor: --precision: \"10\" is refused by the SHIFT DIMENSIONS dialog, which takes at "
         "most 1 character of \"0123456789\", from 0 to 9\n"},
        {{"--shift", "1.5", file},
         "vantor: --axes is needed: the letters to change, of "
         "ABCDEFIJKRSUVWXYZ\n"},
        {{"--abs-to-inc", "--axes", "XR", file},
         "vantor: --axes: R is not a letter of the dialog's check boxes (ABCDEFIJKSUVWXYZ)\n"},
        {{"--scale", "2x", "--axes", "X", file},
         "vantor: --scale: \"2x\" is refused by the SCALE DIMENSIONS dialog, which takes at most "
         "9 characters of \"0123456789.-\"\n"},
        {{"--strip"}, "vantor: no file given\n"},
        {{"--strip", "--rows", "9-3", file},
         "vantor: --rows: \"9-3\" is not FIRST-LAST, rows counted from 1\n"},
        {{"--strip", "-o", s.dir + "/out", file, file}, "vantor: -o takes one input file\n"},
        {{"--strip", "--start", "5", file}, "vantor: unknown option --start for --strip\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Result r = RunCommand(c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.message);
        EXPECT_NE(r.err.find("\nvantor --"), std::string::npos) << "the usage follows";
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(file), original);
        EXPECT_FALSE(fs::exists(s.dir + "/out"));
    }
}

// A missing and a read-only file among others: the others are processed, both are reported,
// and the exit code says a file failed.
TEST(NcBatch, ManyFilesWithAMissingAndAReadOnlyOne) {
    Scratch s;
    std::vector<std::string> files;
    for (const char *program : kPrograms)
        files.push_back(s.Copy(program, std::string("p-") + program));
    std::string locked = files[2];
    const std::string lockedText = ReadFile(locked);
    files.insert(files.begin() + 1, s.dir + "/missing.nc");
    ::chmod(locked.c_str(), 0444);
    std::vector<std::string> args = {"--strip"};
    args.insert(args.end(), files.begin(), files.end());
    // What the dialog makes of each program, worked out before the run: the other user may
    // not read the corpus where the project lies.
    std::vector<std::string> expected(files.size());
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i] != locked && files[i].find("missing") == std::string::npos)
            expected[i] = DialogResult(kPrograms[i == 0 ? 0 : i - 1], UtilityCases()[2], 0, 0);
    auto body = [&] {
        Result r = RunCommand(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find("vantor: " + s.dir + "/missing.nc: No such file or directory\n"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("vantor: " + locked + ": not changed: Permission denied\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(ReadFile(locked), lockedText);
        for (size_t i = 0; i < files.size(); ++i) {
            if (files[i] == locked || files[i].find("missing") != std::string::npos)
                continue;
            EXPECT_EQ(ReadFile(files[i]), expected[i]) << files[i];
        }
    };
    if (CanBecomeAnotherUser()) {
        GiveToOtherUser({s.dir});
        EXPECT_TRUE(RunAsOtherUser(body));
    } else {
        body();
    }
}

// -o names a file in a shared folder with the sticky bit (as /tmp) where another user put a
// link to a private file of ours, or what is not a regular file: the run refuses it, and
// the file the link names stays as it was.
TEST(NcBatch, AnOutputThatIsAPlantedLinkOrNotARegularFileIsRefused) {
    Scratch s;
    ::chmod(s.dir.c_str(), 0711);
    std::string shared = s.dir + "/shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    std::string input = s.dir + "/in.nc";
    WriteFile(input, "G01 X1\n");
    std::string victim = s.dir + "/private";
    WriteFile(victim, "private\n");
    ::chmod(victim.c_str(), 0600);
    std::string theirs = shared + "/theirs";
    WriteFile(theirs, "theirs\n");
    struct Case {
        const char *label;
        bool needsAnotherUser;
        std::function<void(const std::string &out)> make;
        std::string reason;
    };
    const Case cases[] = {
        {"a link another user made to our file", true,
         [&](const std::string &out) {
             EXPECT_TRUE(
                 RunAsOtherUser([&] { ASSERT_EQ(::symlink(victim.c_str(), out.c_str()), 0); }));
         },
         "it is a link made by another user"},
        {"a link of ours to another user's file", true,
         [&](const std::string &out) {
             GiveToOtherUser({theirs});
             ASSERT_EQ(::symlink(theirs.c_str(), out.c_str()), 0);
         },
         "it is a link to another user's file"},
        {"a FIFO", false, [](const std::string &out) { ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0); },
         "it is not a regular file"},
        {"a link to a folder", false,
         [&](const std::string &out) { ASSERT_EQ(::symlink(s.dir.c_str(), out.c_str()), 0); },
         "it is not a regular file"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsAnotherUser && !CanBecomeAnotherUser())
            continue; // needs a second user
        std::string out = shared + "/out" + std::to_string(++n) + ".nc";
        c.make(out);
        ::alarm(30); // a FIFO waited on fails instead of hanging
        Result r = RunCommand({"--shift", "1", "--axes", "X", "-o", out, input});
        ::alarm(0);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(out + " was not saved: " + c.reason + "."), std::string::npos)
            << r.err;
        EXPECT_EQ(ReadFile(victim), "private\n");
        EXPECT_EQ(ReadFile(theirs), "theirs\n");
        EXPECT_EQ(ReadFile(input), "G01 X1\n");
        struct stat st;
        ASSERT_EQ(::lstat(victim.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }
}

TEST(NcBatch, AnOutputThatIsTheInputIsRefused) {
    Scratch s;
    std::string input = s.dir + "/in.nc";
    WriteFile(input, "G01 X1\n");
    ASSERT_EQ(::symlink(input.c_str(), (s.dir + "/link.nc").c_str()), 0);
    ASSERT_EQ(::link(input.c_str(), (s.dir + "/hard.nc").c_str()), 0);
    for (const std::string &out :
         {input, s.dir + "/./in.nc", s.dir + "/link.nc", s.dir + "/hard.nc"}) {
        SCOPED_TRACE(out);
        Result r = RunCommand({"--shift", "1", "--axes", "X", "-o", out, input});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(r.err, "vantor: -o " + out +
                             " is the input file: give another output file, or leave -o out to "
                             "change the file in place\n");
        EXPECT_EQ(ReadFile(input), "G01 X1\n");
    }
    EXPECT_TRUE(s.NothingLeftInTmp());
}

TEST(NcBatch, NulBytesAreRefusedUnlessStripped) {
    Scratch s;
    std::string file = s.dir + "/nul.nc";
    const std::string text = std::string("G01 X1") + std::string(7, '\0') + "\nG01 X2\n";
    WriteFile(file, text);
    Result refused = RunCommand({"--shift", "1", "--axes", "X", file});
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.err, "vantor: " + file +
                               ": it has NUL bytes; it is left as it is (--strip-nulls takes them "
                               "out)\n");
    EXPECT_EQ(ReadFile(file), text);
    Result stripped = RunCommand({"--shift", "1", "--axes", "X", "--strip-nulls", file});
    EXPECT_EQ(stripped.code, 0) << stripped.err;
    EXPECT_EQ(ReadFile(file), "G01 X2\nG01 X3\n"); // no precision chosen: none added
    EXPECT_TRUE(s.NothingLeftInTmp());
}

TEST(NcBatch, RowsTooLongAreReportedPerFile) {
    Scratch s;
    std::string file = s.dir + "/long.nc";
    WriteFile(file, "X1 " + std::string(250, 'Y') + "\nX2\n");
    Result r = RunCommand({"--scale", "1000000", "--axes", "X", "--precision", "9", file});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, file + ": 1 row was changed. Left as they were: 1 row too long.\n");
    EXPECT_EQ(ReadFile(file), "X1 " + std::string(250, 'Y') + "\nX2000000.000000000\n");
}

TEST(NcBatch, HelpListsEveryUtilityAndEachItsOptionsWithDefaults) {
    Result renumber = RunCommand({"--renumber", "--help"});
    EXPECT_EQ(renumber.code, 0);
    for (const char *text :
         {"--start N", "(default 1)", "--increment N", "--digits N", "(default 4)", "--limit N",
          "--number-all", "--rows FIRST-LAST", "-o OUT", "--stdout", "--quiet", "--strip-nulls"})
        EXPECT_NE(renumber.out.find(text), std::string::npos) << text;
    Result shift = RunCommand({"--shift", "--help"});
    EXPECT_NE(shift.out.find("--precision N"), std::string::npos);
    EXPECT_NE(shift.out.find("(default: the decimals each word has"), std::string::npos);
    EXPECT_NE(shift.out.find("ABCDEFIJKRSUVWXYZ"), std::string::npos);
    std::string help = CommandLineHelp();
    for (const char *u :
         {"--renumber", "--strip", "--shift VALUE", "--scale FACTOR", "--abs-to-inc",
          "--inc-to-abs", "--start N", "--increment N", "--digits N", "--limit N", "--number-all",
          "--axes LETTERS", "--precision N", "--rows FIRST-LAST", "-o OUT", "--stdout", "--quiet",
          "--strip-nulls"})
        EXPECT_NE(help.find(u), std::string::npos) << u;
}

// ---- the program itself ------------------------------------------------------------------

#ifdef VANTOR_PROGRAM

// A big program of generated blocks.
void WriteBigProgram(const std::string &path, int lines) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < lines; ++i)
        out << "N" << i << " G01 X" << (i % 1000) * 0.125 << " Y-" << (i % 77) * 0.5 << " F400.\n";
}

// Ctrl+C in the middle of a run on a large file: the file is as it was and the run's own
// files are gone, beside the file and in the temporary directory.
TEST(NcBatchProgram, AnInterruptedRunLeavesTheFileAndNoWorkFiles) {
    Scratch s;
    std::string file = s.dir + "/big.nc";
    WriteBigProgram(file, 3000000);
    const std::string original = ReadFile(file);
    // In the load, in the renumber pass, and in the save.
    for (const char *phase : {"1", "2", "3"}) {
        SCOPED_TRACE(phase);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("VANTOR_INTERRUPT_IN_PHASE", phase, 1);
            ::execl(VANTOR_PROGRAM, VANTOR_PROGRAM, "--renumber", "--quiet", file.c_str(),
                    static_cast<char *>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 130) << "the run ended before the interrupt";
        EXPECT_TRUE(ReadFile(file) == original);
        EXPECT_EQ(FileNames(s.dir).size(), 2u) << "only the file and tmp/";
        std::vector<std::string> left = FileNames(s.dir + "/tmp");
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

// Runs the program with at most `openFiles` files open at once (RLIMIT_NOFILE, set in the child
// before exec); its exit code, and what it wrote on standard error.
Result RunWithOpenFileLimit(const std::vector<std::string> &args, rlim_t openFiles) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {-1, "", "no pipe"};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 2);
        ::close(fds[0]);
        struct rlimit limit {
            openFiles, openFiles
        };
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            ::_exit(126);
        std::vector<char *> argv = {const_cast<char *>(VANTOR_PROGRAM)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VANTOR_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string err;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        err.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", err};
}

// A program of more segments than a process may open files (300 stretches of rows, 256
// files): every utility that rewrites every row runs through and writes what it writes with
// no limit (the store kept a file open for every segment it touched).
TEST(NcBatchProgram, EveryRowRewrittenUnderALimitOfOpenFiles) {
    Scratch s;
    const int rows = 300 * 5000;
    const std::string big = s.dir + "/big.nc";
    WriteBigProgram(big, rows);
    const std::vector<std::vector<std::string>> passes = {
        {"--renumber", "--start", "10", "--increment", "5"},
        {"--shift", "1.5", "--axes", "XY"},
        {"--abs-to-inc", "--axes", "X"},
    };
    for (const std::vector<std::string> &pass : passes) {
        SCOPED_TRACE(pass.front());
        const std::string limited = s.dir + "/limited.nc", free = s.dir + "/free.nc";
        fs::copy_file(big, limited, fs::copy_options::overwrite_existing);
        fs::copy_file(big, free, fs::copy_options::overwrite_existing);
        std::vector<std::string> args = pass;
        args.insert(args.end(), {"--quiet", limited});
        Result r = RunWithOpenFileLimit(args, 256);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, "");
        args.back() = free;
        Result unlimited = RunCommand(args);
        ASSERT_EQ(unlimited.code, 0) << unlimited.err;
        std::string written = ReadFile(limited);
        EXPECT_FALSE(written == ReadFile(big)) << "the pass changed nothing";
        EXPECT_TRUE(written == ReadFile(free)) << "the run under the limit wrote another file";
        EXPECT_EQ(FileNames(s.dir).size(), 4u) << "only the three programs and tmp/";
    }
    EXPECT_TRUE(s.NothingLeftInTmp());
}

// A run killed in its save leaves its temporary file beside the file and its work directory;
// the next run removes both, once the killed one is gone, and never those of a run that still
// lives (here one stopped in its save).
TEST(NcBatchProgram, WhatAKilledRunLeftIsRemovedByTheNextRun) {
    Scratch s;
    std::string file = s.dir + "/big.nc";
    WriteBigProgram(file, 3000000);
    const std::string original = ReadFile(file);
    std::string small = s.dir + "/small.nc";
    WriteFile(small, "G01 X1\n");
    // Stopped (SIGSTOP) at the first row of its save: the run holds its files.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("VANTOR_INTERRUPT_IN_PHASE", "3", 1);
        ::setenv("VANTOR_INTERRUPT_SIGNAL", std::to_string(SIGSTOP).c_str(), 1);
        ::execl(VANTOR_PROGRAM, VANTOR_PROGRAM, "--renumber", "--quiet", file.c_str(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    const std::vector<std::string> beside = FileNames(s.dir), work = FileNames(s.dir + "/tmp");
    EXPECT_EQ(beside.size(), 4u) << "big.nc, small.nc, tmp/ and the save's temporary file";
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(work[0].rfind("vantor-" + std::to_string(::geteuid()) + "-batch-", 0), 0u);
    // A run meanwhile leaves them: their run is alive.
    Result r = RunCommand({"--renumber", "--quiet", small});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(FileNames(s.dir), beside);
    EXPECT_EQ(FileNames(s.dir + "/tmp"), work);
    // Killed: the next run removes them, and the file is as it was.
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    r = RunCommand({"--renumber", "--quiet", small});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(FileNames(s.dir), (std::vector<std::string>{"big.nc", "small.nc", "tmp"}));
    EXPECT_TRUE(s.NothingLeftInTmp());
    EXPECT_TRUE(ReadFile(file) == original);
}

// Runs the program with standard error on a terminal (a pseudo-terminal) or a pipe; returns
// what it wrote there.
std::string StderrOf(const std::vector<std::string> &args, bool terminal) {
    int fds[2];
    int master = -1;
    pid_t pid;
    if (terminal) {
        pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    } else {
        if (::pipe(fds) != 0)
            return {};
        pid = ::fork();
    }
    if (pid == 0) {
        if (!terminal) {
            ::dup2(fds[1], 2);
            ::close(fds[0]);
        }
        std::vector<char *> argv = {const_cast<char *>(VANTOR_PROGRAM)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(VANTOR_PROGRAM, argv.data());
        ::_exit(127);
    }
    int in = terminal ? master : fds[0];
    if (!terminal)
        ::close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(in, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    ::close(in);
    ::waitpid(pid, nullptr, 0);
    return text;
}

TEST(NcBatchProgram, AProgressBarOnlyOnATerminalAndNotWhenQuiet) {
    Scratch s;
    std::string file = s.dir + "/big.nc";
    WriteBigProgram(file, 1500000);
    std::string shown = StderrOf({"--shift", "1", "--axes", "X", file}, true);
    EXPECT_NE(shown.find("%  big.nc"), std::string::npos) << shown.substr(0, 300);
    EXPECT_NE(shown.find(" rows/s"), std::string::npos);
    // Not a terminal: no bar, only the summary.
    EXPECT_EQ(StderrOf({"--shift", "1", "--axes", "X", file}, false),
              file + ": 1500000 rows were changed.\n");
    EXPECT_EQ(StderrOf({"--shift", "1", "--axes", "X", "--quiet", file}, true), "");
}

#endif

} // namespace
} // namespace vantor

namespace vantor {
namespace {

// --dialect on every utility: the program is read as the dialect names, whatever the file.
TEST(NcBatch, DialectOption) {
    Scratch s;
    const std::string file = s.dir + "/part.nc";
    WriteFile(file, "G1 x1.0 X1.0\n");
    Result fanuc = RunCommand({"--shift", "1", "--axes", "X", "--dialect", "fanuc", file});
    EXPECT_EQ(fanuc.code, 0) << fanuc.err;
    EXPECT_EQ(ReadFile(file), "G1 x1.0 X2.0\n"); // lower case is no address on fanuc
    WriteFile(file, "G1 x1.0 X1.0\n");
    Result linuxcnc = RunCommand({"--shift", "1", "--axes", "X", "--dialect", "LinuxCNC", file});
    EXPECT_EQ(linuxcnc.code, 0) << linuxcnc.err;
    EXPECT_EQ(ReadFile(file), "G1 x2.0 X2.0\n");
    EXPECT_EQ(linuxcnc.err, file + ": 1 row was changed.\n");

    Result unknown = RunCommand({"--renumber", "--dialect", "okuma", file});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("--dialect okuma: not a dialect"), std::string::npos) << unknown.err;

    const std::string conversational = "0 BEGIN PGM 0D MM\n1 L X-5 FMAX\n2 END PGM 0D MM\n";
    WriteFile(file, conversational);
    for (const char *utility : {"--shift", "--renumber"}) {
        std::vector<std::string> args = {utility};
        if (std::string(utility) == "--shift")
            args.insert(args.end(), {"1.5", "--axes", "XF"});
        args.insert(args.end(), {"--dialect", "heidenhain", file});
        Result refused = RunCommand(args);
        EXPECT_EQ(refused.code, 2) << utility;
        EXPECT_NE(refused.err.find(file + " is a heidenhain program"), std::string::npos)
            << refused.err;
        EXPECT_EQ(ReadFile(file), conversational);
    }
}

// Every rewritten row keeps its own line end, and a CR inside a comment of an LF file does not
// make the file a CR LF one.
TEST(NcBatch, RewrittenRowsKeepTheirOwnLineEnds) {
    Scratch s;
    const std::string file = s.dir + "/mixed.nc";
    struct Case {
        std::vector<std::string> args;
        std::string before, after;
    };
    const std::vector<Case> cases = {
        {{"--shift", "1", "--axes", "X"},
         "N10 G1 X1.0\r\nN20 X2.0\nN30 X3.0\r\n",
         "N10 G1 X2.0\r\nN20 X3.0\nN30 X4.0\r\n"},
        {{"--strip"}, "N10 (A\rB) X1\nN20 X2\nN30 X3\n", "(A\rB) X1\nX2\nX3\n"},
        {{"--renumber", "--start", "5", "--increment", "5"},
         "N1 X1\nN2 X2\r\nN3 X3\nN4 X4\r\n",
         "N0005 X1\nN0010 X2\r\nN0015 X3\nN0020 X4\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front());
        WriteFile(file, c.before);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--quiet", file});
        Result r = RunCommand(args);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(::testing::PrintToString(ReadFile(file)), ::testing::PrintToString(c.after));
    }
}

// A pass that changes no row leaves the file as it was: not written again.
TEST(NcBatch, APassThatChangesNothingDoesNotWrite) {
    Scratch s;
    const std::string file = s.dir + "/part.nc";
    WriteFile(file, "G0 X#1 (X1)\nG53 X0\n");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    Result r = RunCommand({"--shift", "1", "--axes", "X", file});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, file + ": No row was changed. Left as they were: 1 value that is a "
                            "parameter, 1 value of a machine move, setting or dwell.\n");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(ReadFile(file), "G0 X#1 (X1)\nG53 X0\n");
    Result quiet = RunCommand({"--shift", "1", "--axes", "X", "--quiet", file});
    EXPECT_EQ(quiet.err, "");
}

} // namespace
} // namespace vantor

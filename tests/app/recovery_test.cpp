// An editor that dies (SIGKILL, in a real child process) keeps its unsaved changes: the next
// start in the same place offers them back, and Yes/No/Later do what they say.
#include "tests/nc/nc_flows.h"
#include "tests/store/store_fixture.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/test_directory.h"

#include "app/app.h"
#include "app/main_window.h"
#include "store/journal.h"
#include "store/paths.h"
#include "store/undo.h"
#include "view/view.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

const char *const kAsked = " has unsaved changes from an editor that ended unexpectedly (";

// A home where editors start one after another, as after a crash, with the environment that
// puts their files there.
class RecoveryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home = MakeTestDirectory("vantor-recovery");
        for (const char *name : {"TMPDIR", "VANTOR_HOME"}) {
            const char *value = std::getenv(name);
            saved.emplace_back(name, value ? value : "");
            ::setenv(name, home.c_str(), 1);
        }
        path = JoinPath(home, "part.nc");
        fs::copy_file(EditorSession::CorpusPath("linuxcnc_cap.ngc"), path);
        original = EditorSession::ReadFile(path);
    }
    void TearDown() override {
        for (const auto &[name, value] : saved)
            value.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.c_str(), 1);
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    // An editor in a child process runs `body`, says how it went, and waits to be killed.
    pid_t StartEditorThatDies(const std::function<bool(EditorSession &)> &body,
                              const std::function<void(EditorSession &)> &before = {}) {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            bool ok;
            {
                EditorSession ed(home);
                if (before)
                    before(ed);
                ed.Start({path});
                ok = body(ed) && ed.ui.Failures().empty();
                (void)!::write(fds[1], ok ? "y" : "n", 1);
                for (;;)
                    ::pause();
            }
        }
        ::close(fds[1]);
        char answer = 0;
        EXPECT_EQ(::read(fds[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'y') << "the editor that was to die did not do its part";
        ::close(fds[0]);
        return pid;
    }
    void Kill(pid_t pid) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    // Dies with three rows typed: two written to the store, the third still being typed, all
    // in the journal by the idle moment.
    void DieAfterTypingOnThreeRows(const std::function<void(EditorSession &)> &before = {}) {
        Kill(StartEditorThatDies(
            [](EditorSession &ed) {
                ed.Type("(ONE)");
                ed.Key(VK_DOWN);
                ed.Key(VK_DOWN);
                ed.Key(VK_HOME);
                ed.Type("(TWO)");
                ed.Key(VK_DOWN);
                ed.Key(VK_DOWN);
                ed.Key(VK_HOME);
                ed.Type("(THREE)");
                bool armed = ed.ui.Timers().count(kJournalTimer) > 0;
                ed.ui.FireTimer(kJournalTimer);
                return armed && Store.PendingRow == 4;
            },
            before));
    }
    std::string Typed() const {
        std::vector<std::string> lines;
        std::string text = original;
        size_t at = 0;
        for (int row = 0; row <= 4; ++row) {
            if (row % 2 == 0) {
                const char *words[] = {"(ONE)", "(TWO)", "(THREE)"};
                text.insert(at, words[row / 2]);
            }
            at = text.find('\n', at) + 1;
        }
        return text;
    }
    std::vector<std::string> WorkFiles(const std::string &tag) const {
        std::vector<std::string> names;
        for (const auto &e : fs::recursive_directory_iterator(home))
            if (e.path().filename().string().rfind(tag, 0) == 0)
                names.push_back(e.path().filename().string());
        return names;
    }
    std::string EndedTag() const {
        for (const auto &e : fs::recursive_directory_iterator(home)) {
            std::string name = e.path().filename().string();
            if (name.size() == 12 && name.substr(4) == "jrnl.vtj")
                return name.substr(0, 4);
        }
        return std::string();
    }

    std::string home, path, original;
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(RecoveryTest, YesGivesTheThreeTypedRowsBackAndSaveWritesThem) {
    DieAfterTypingOnThreeRows();
    std::string tag = EndedTag();
    ASSERT_FALSE(tag.empty()) << "the ended editor left no journal";
    EXPECT_EQ(EditorSession::ReadFile(path), original);

    EditorSession ed(home);
    ed.ui.ExpectMessageBox(IDYES, path + kAsked);
    ed.Start();
    EXPECT_EQ(ed.ui.MessageBoxes().back().flags & MB_BUTTONMASK, MB_YESNOLATER);
    EXPECT_EQ(Store.CurrentFile, path);
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_EQ(ed.StoreRow(0).rfind("(ONE)", 0), 0u);
    EXPECT_EQ(ed.StoreRow(2).rfind("(TWO)", 0), 0u);
    EXPECT_EQ(ed.StoreRow(4).rfind("(THREE)", 0), 0u);
    EXPECT_EQ(ed.ScreenRow(0).rfind("(ONE)", 0), 0u);
    EXPECT_TRUE(WorkFiles(tag).empty()) << "the ended editor's work files are still there";
    EXPECT_FALSE(CanUndo()) << "a recovered session starts with an empty history";

    ed.Command(IDM_SAVE);
    EXPECT_TRUE(EditorSession::ReadFile(path) == Typed());
    EXPECT_EQ(Store.Modified, 0);
    ed.ExpectNoSurprises();
}

// The usual work folder taken by a link: each start works in a folder of its own beside it,
// and the next start still finds the ended editor's journal there and offers its changes. The
// taken name is said once, and the ended editor's folder goes.
TEST_F(RecoveryTest, AnEditorThatWorkedBesideATakenWorkFolderIsRecovered) {
    const std::string title = "vantor-" + std::to_string(::geteuid());
    const std::string usual = JoinPath(home, title), trap = JoinPath(home, "trap");
    fs::create_directory(trap);
    fs::create_directory_symlink(trap, usual);
    auto folders = [&] {
        std::vector<std::string> found;
        for (const auto &e : fs::directory_iterator(home))
            if (e.path().filename().string().rfind(title + "-", 0) == 0)
                found.push_back(e.path().string());
        return found;
    };
    DieAfterTypingOnThreeRows([&](EditorSession &ed) {
        ed.ui.ExpectMessageBox(IDOK, "The work folder " + usual + " belongs to another user");
    });
    std::string tag = EndedTag();
    ASSERT_FALSE(tag.empty()) << "the ended editor left no journal";
    std::vector<std::string> ended = folders();
    ASSERT_EQ(ended.size(), 1u);

    EditorSession ed(home);
    ed.ui.ExpectMessageBox(IDYES, path + kAsked);
    ed.Start();
    EXPECT_EQ(Store.CurrentFile, path);
    EXPECT_EQ(Store.Modified, 1);
    EXPECT_EQ(ed.StoreRow(0).rfind("(ONE)", 0), 0u);
    EXPECT_EQ(ed.StoreRow(4).rfind("(THREE)", 0), 0u);
    EXPECT_TRUE(WorkFiles(tag).empty()) << "the ended editor's work files are still there";
    EXPECT_FALSE(fs::exists(ended[0])) << "the ended editor's folder is still there";
    EXPECT_EQ(folders(), std::vector<std::string>{Store.WorkDir});
    EXPECT_TRUE(fs::is_empty(trap));
    ed.ExpectNoSurprises(); // no second word about the taken name
}

TEST_F(RecoveryTest, UndoAfterRecoveryStopsAtTheRecoveredRowsWhichStayUnsaved) {
    DieAfterTypingOnThreeRows();
    EditorSession ed(home);
    ed.ui.ExpectMessageBox(IDYES, kAsked);
    ed.Start();
    ed.Type("X");
    ed.Key(VK_DOWN);
    ASSERT_TRUE(CanUndo());
    ed.Command(IDM_UNDO);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(ed.StoreRow(4).rfind("(THREE)", 0), 0u);
    EXPECT_EQ(Store.Modified, 1) << "the recovered rows are not in the file";
    ed.ExpectNoSurprises();
}

TEST_F(RecoveryTest, NoDeletesTheWorkFilesAndLeavesTheFile) {
    DieAfterTypingOnThreeRows();
    std::string tag = EndedTag();
    {
        EditorSession ed(home);
        ed.ui.ExpectMessageBox(IDNO, kAsked);
        ed.Start({path});
        EXPECT_EQ(Store.Modified, 0);
        EXPECT_EQ(ed.StoreRow(0).rfind("(ONE)", 0), std::string::npos);
        ed.ExpectNoSurprises();
    }
    EXPECT_TRUE(WorkFiles(tag).empty());
    EXPECT_EQ(EditorSession::ReadFile(path), original);
    EditorSession again(home);
    again.Start({path}); // nothing is asked any more
    again.ExpectNoSurprises();
}

TEST_F(RecoveryTest, LaterKeepsThemForTheNextStartAndExitLeavesThem) {
    DieAfterTypingOnThreeRows();
    std::string tag = EndedTag();
    {
        EditorSession ed(home);
        ed.ui.ExpectMessageBox(IDCANCEL, kAsked);
        ed.Start({path});
        EXPECT_EQ(Store.Modified, 0);
        ed.ExpectNoSurprises();
    } // exits: its own work files go, not those kept for later
    EXPECT_FALSE(WorkFiles(tag).empty());
    EditorSession again(home);
    again.ui.ExpectMessageBox(IDYES, kAsked);
    again.Start();
    EXPECT_EQ(again.StoreRow(2).rfind("(TWO)", 0), 0u);
    again.ExpectNoSurprises();
}

TEST_F(RecoveryTest, AFileChangedSinceIsNotRecoveredIntoButItsEditedRowsCanBeSaved) {
    DieAfterTypingOnThreeRows();
    std::string replaced = "(ANOTHER PROGRAM)\nG0 X0\n";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << replaced;
    std::string rescue = JoinPath(home, "rescued.nc");
    EditorSession ed(home);
    ed.ui.ExpectMessageBox(IDYES, kAsked);
    ed.ui.ExpectMessageBox(IDYES, "is no longer the file the unsaved changes were made on");
    ed.ui.ExpectFileDialog(rescue);
    ed.Start();
    EXPECT_EQ(EditorSession::ReadFile(path), replaced);
    std::string rows = EditorSession::ReadFile(rescue);
    EXPECT_EQ(rows.rfind("(ONE)", 0), 0u);
    EXPECT_NE(rows.find("\n(TWO)"), std::string::npos);
    EXPECT_NE(rows.find("\n(THREE)"), std::string::npos);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 3);
    EXPECT_EQ(Store.FileOpen, 0);
    ed.ExpectNoSurprises();
}

TEST_F(RecoveryTest, AnEditorThatStillRunsIsNotAskedAboutAndKeepsItsFiles) {
    pid_t running = StartEditorThatDies([](EditorSession &ed) {
        ed.Type("(BUSY)");
        ed.ui.FireTimer(kJournalTimer);
        return true;
    });
    std::string tag = EndedTag();
    std::vector<std::string> files = WorkFiles(tag);
    {
        EditorSession ed(home);
        ed.Start({path});
        EXPECT_NE(Store.InstanceTag, tag);
        ed.Type("(MINE)");
        ed.ui.FireTimer(kJournalTimer);
        ed.ExpectNoSurprises();
    }
    EXPECT_EQ(WorkFiles(tag), files) << "the running editor's files were touched";
    Kill(running);
}

TEST_F(RecoveryTest, NothingUnsavedIsCleanedUpWithoutAWord) {
    Kill(StartEditorThatDies([](EditorSession &ed) {
        ed.Type("(SAVED)");
        ed.Command(IDM_SAVE);
        ed.ui.FireTimer(kJournalTimer);
        return Store.Modified == 0;
    }));
    std::string tag = EndedTag();
    ASSERT_FALSE(tag.empty());
    EditorSession ed(home);
    ed.Start({path});
    ed.ExpectNoSurprises();
    EXPECT_TRUE(WorkFiles(tag).empty());
}

// Without an idle moment after the last edit the journal still tells an earlier state that
// is all on disk: that state comes back, whole.
TEST_F(RecoveryTest, EditsAfterTheLastIdleMomentAreNotHalfRecovered) {
    Kill(StartEditorThatDies([](EditorSession &ed) {
        ed.Type("(ONE)");
        ed.Key(VK_DOWN);
        ed.ui.FireTimer(kJournalTimer);
        for (int i = 0; i < 30; ++i)
            ed.Key(VK_RETURN); // new segments, the old ones kept for the journal on disk
        return true;
    }));
    EditorSession ed(home);
    ed.ui.ExpectMessageBox(IDYES, kAsked);
    ed.Start();
    EXPECT_EQ(ed.StoreRow(0).rfind("(ONE)", 0), 0u);
    EXPECT_EQ(Store.LastRow, std::count(original.begin(), original.end(), '\n'));
    ed.ExpectNoSurprises();
}

// Down, Enter, the idle moment, Renumber all (start 90, step 5), Enter, killed: the next start
// gives back the rows as they were at the idle moment, none of them renumbered.
TEST_F(RecoveryTest, ARenumberAfterTheIdleMomentDoesNotMixIntoTheRecoveredRows) {
    std::string rows[8];
    std::string text;
    for (int i = 0; i < 8; ++i) {
        rows[i] = "N" + std::to_string((i + 1) * 10) + " G1 X" + std::to_string(i) + ".0";
        text += rows[i] + "\n";
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    Kill(StartEditorThatDies([](EditorSession &ed) {
        ed.Key(VK_DOWN);
        ed.Key(VK_RETURN);
        ed.ui.FireTimer(kJournalTimer);
        Renumber(ed, {"90", "5", "4", "0", true});
        ed.Key(VK_RETURN);
        return ed.StoreRow(0) == "N0090 G1 X0.0";
    }));
    EditorSession ed(home);
    ed.ui.ExpectMessageBox(IDYES, path + kAsked);
    ed.Start();
    std::vector<std::string> expected = {rows[0], ""};
    expected.insert(expected.end(), rows + 1, rows + 8);
    expected.push_back("");
    EXPECT_EQ(ed.StoreRows(), expected);
    ed.ExpectNoSurprises();
}

// Ctrl+Z across a save brings back rows that lie only in the file as it was before the save
// (its name went to the saved file): a crash after it still gives them back, asked about
// also when the editor dies before the next idle moment.
TEST_F(RecoveryTest, AnUndoAcrossASaveIsRecoveredAfterTheIdleMomentAndBeforeIt) {
    for (bool idle : {true, false}) {
        fs::remove(path);
        fs::copy_file(EditorSession::CorpusPath("linuxcnc_cap.ngc"), path);
        Kill(StartEditorThatDies([idle](EditorSession &ed) {
            ed.Type("(ONE)");
            ed.Command(IDM_SAVE);
            ed.Command(IDM_UNDO);
            ed.Key(VK_DOWN);
            ed.Key(VK_DOWN);
            ed.Key(VK_HOME);
            ed.Type("(TWO)");
            if (idle)
                ed.ui.FireTimer(kJournalTimer);
            return Store.Modified == 1;
        }));
        std::string saved = EditorSession::ReadFile(path);
        EXPECT_EQ(saved.rfind("(ONE)", 0), 0u) << "the save did not happen";
        EditorSession ed(home);
        ed.ui.ExpectMessageBox(IDYES, path + kAsked);
        ed.Start();
        EXPECT_EQ(ed.StoreRow(0), original.substr(0, ed.StoreRow(0).size())) << "idle " << idle;
        EXPECT_EQ(ed.StoreRow(0).find("(ONE)"), std::string::npos) << "idle " << idle;
        EXPECT_EQ(ed.StoreRow(2).rfind("(TWO)", 0) == 0, idle) << "idle " << idle;
        EXPECT_EQ(Store.Modified, 1);
        ed.Command(IDM_SAVE);
        std::string written = EditorSession::ReadFile(path);
        EXPECT_EQ(written.size(), original.size() + (idle ? 5 : 0)) << "idle " << idle;
        ed.ExpectNoSurprises();
    }
}

// A recovery that cannot be done says why, keeps the ended editor's work files for a later
// start and leaves the file as it was; the next start, with the fault gone, recovers.
struct RecoveryFault {
    const char *name;
    // Arms the fault; returns the directory of the file to save the edited rows in, or "".
    std::function<std::string(RecoveryTest &, const std::string &tag, FaultyIo &)> arm;
    const char *says;
    int filesRemoved;   // by the fault itself
    bool laterRecovers; // the work files are whole: a later start recovers them
};

void PrintTo(const RecoveryFault &f, std::ostream *os) { *os << f.name; }

class RecoveryFaults : public RecoveryTest, public ::testing::WithParamInterface<RecoveryFault> {
  public:
    std::string Home() const { return home; }
    std::string File() const { return path; }
};

TEST_P(RecoveryFaults, SayWhyAndKeepTheWorkFiles) {
    DieAfterTypingOnThreeRows();
    std::string tag = EndedTag();
    std::vector<std::string> files = WorkFiles(tag);
    FaultyIo faulty;
    std::string rescueDir = GetParam().arm(*this, tag, faulty);
    std::string onDisk = EditorSession::ReadFile(path);
    {
        EditorSession ed(home);
        SetFileIo(&faulty);
        ed.ui.ExpectMessageBox(IDYES, kAsked);
        if (!rescueDir.empty()) {
            ed.ui.ExpectMessageBox(IDYES, "is no longer the file");
            ed.ui.ExpectFileDialog(JoinPath(rescueDir, "rescued.nc"));
        }
        ed.ui.ExpectMessageBox(IDOK, GetParam().says);
        ed.Start();
        SetFileIo(nullptr);
        EXPECT_NE(ed.ui.MessageBoxes().back().text.find("kept for the next start"),
                  std::string::npos);
        EXPECT_EQ(Store.Modified, 0);
        ed.ExpectNoSurprises();
    }
    EXPECT_EQ(EditorSession::ReadFile(path), onDisk);
    EXPECT_EQ(WorkFiles(tag).size(), files.size() - GetParam().filesRemoved)
        << "the ended editor's work files were not kept";
    if (!GetParam().laterRecovers || !rescueDir.empty())
        return;
    EditorSession again(home);
    again.ui.ExpectMessageBox(IDYES, kAsked);
    again.Start();
    EXPECT_EQ(again.StoreRow(4).rfind("(THREE)", 0), 0u);
    again.ExpectNoSurprises();
}

std::string EndedFile(RecoveryTest &t, const std::string &tag, const std::string &suffix) {
    for (const auto &e :
         fs::recursive_directory_iterator(static_cast<RecoveryFaults &>(t).Home())) {
        std::string name = e.path().filename().string();
        if (name.rfind(tag, 0) == 0 &&
            (suffix.empty() ? name.size() == 10 : name.substr(4) == suffix))
            return e.path().string();
    }
    return std::string();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RecoveryFaults,
    ::testing::Values(
        RecoveryFault{"ItsRowsCannotBeCopied",
                      [](RecoveryTest &, const std::string &tag, FaultyIo &f) {
                          f.failWritesTo = [tag](const std::string &p) {
                              std::string name = TitleOf(p);
                              return name.rfind(tag, 0) != 0 && name.substr(4) == "chng.txt";
                          };
                          return std::string();
                      },
                      "could not be recovered: No space left on device", 0, true},
        RecoveryFault{"ItsChangeFileIsGone",
                      [](RecoveryTest &t, const std::string &tag, FaultyIo &) {
                          fs::remove(EndedFile(t, tag, "chng.txt"));
                          return std::string();
                      },
                      "could not be recovered: its change file is missing", 1, false},
        // Its last row's text cut: its start still lies inside the file.
        RecoveryFault{"ItsChangeFileIsCutShort",
                      [](RecoveryTest &t, const std::string &tag, FaultyIo &) {
                          std::string change = EndedFile(t, tag, "chng.txt");
                          fs::resize_file(change, fs::file_size(change) - 2);
                          return std::string();
                      },
                      "could not be recovered: its change file is cut short", 0, false},
        RecoveryFault{"ASegmentFileIsCutShort",
                      [](RecoveryTest &t, const std::string &tag, FaultyIo &) {
                          fs::resize_file(EndedFile(t, tag, ""), 3);
                          return std::string();
                      },
                      "is missing or cut short", 0, false},
        RecoveryFault{"TheEditedRowsCannotBeSaved",
                      [](RecoveryTest &t, const std::string &, FaultyIo &f) {
                          std::ofstream(static_cast<RecoveryFaults &>(t).File(), std::ios::trunc)
                              << "(CHANGED)\n";
                          std::string dir =
                              JoinPath(static_cast<RecoveryFaults &>(t).Home(), "sealed");
                          fs::create_directory(dir);
                          f.refuseNewFilesIn = dir;
                          return dir;
                      },
                      "was not saved: no new file can be made in", 0, true}),
    [](const auto &info) { return std::string(info.param.name); });

// SIGTERM or SIGHUP, as the program takes them: an editor in a child process runs `body` and
// ends as the signal ends it; the exit status is returned.
int EndBySignal(const std::string &home, const std::string &path, int signal,
                const std::function<void(EditorSession &)> &body) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        EditorSession ed(home);
        ed.Start({path});
        body(ed);
        ::_exit(EndOnSignal(signal));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Unsaved changes are flushed into the journal, also those typed since the last idle moment
// and while a question waits (it is not waited on); the next start offers them.
TEST_F(RecoveryTest, TerminationKeepsUnsavedChangesForTheNextStart) {
    struct Case {
        const char *what;
        int signal;
        bool whileAsking;
    };
    for (const Case &c : {Case{"SIGTERM", SIGTERM, false}, Case{"SIGHUP", SIGHUP, false},
                          Case{"SIGTERM while Exit asks", SIGTERM, true}}) {
        SCOPED_TRACE(c.what);
        int code = EndBySignal(home, path, c.signal, [&](EditorSession &ed) {
            ed.Type("(ONE)");
            if (!c.whileAsking)
                return;
            ed.ui.ExpectMessageBox(IDCANCEL, "Save current changes?",
                                   [&] { ::_exit(EndOnSignal(c.signal)); });
            ed.Command(IDM_EXIT);
        });
        EXPECT_EQ(code, 128 + c.signal);
        EXPECT_EQ(EditorSession::ReadFile(path), original);
        std::string tag = EndedTag();
        ASSERT_FALSE(tag.empty()) << "no journal was left";

        EditorSession ed(home);
        ed.ui.ExpectMessageBox(IDYES, path + kAsked);
        ed.Start();
        EXPECT_EQ(Store.CurrentFile, path);
        EXPECT_EQ(Store.Modified, 1);
        EXPECT_EQ(ed.StoreRow(0).rfind("(ONE)", 0), 0u);
        EXPECT_TRUE(WorkFiles(tag).empty()) << "the ended editor's work files are still there";
        ed.ExpectNoSurprises();
    }
}

// Without unsaved changes the work files go: the next start finds nothing to offer.
TEST_F(RecoveryTest, TerminationWithoutUnsavedChangesRemovesTheWorkFiles) {
    int code = EndBySignal(home, path, SIGTERM, [&](EditorSession &ed) {
        ed.Type("(ONE)");
        ed.Command(IDM_SAVE);
    });
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_EQ(EndedTag(), "");
    for (const auto &e : fs::recursive_directory_iterator(home)) {
        std::string name = e.path().filename().string();
        EXPECT_EQ(name.find("chng.txt"), std::string::npos) << name;
    }
    EXPECT_EQ(EditorSession::ReadFile(path).rfind("(ONE)", 0), 0u);
    EditorSession ed(home);
    ed.Start();
    EXPECT_TRUE(ed.ui.MessageBoxes().empty());
    ed.ExpectNoSurprises();
}

} // namespace
} // namespace vantor

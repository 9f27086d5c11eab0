// The hand-over between real editor processes: from another folder, from a folder with a long
// path, while the running editor shows a dialog or asks about its changes, and at exit; and
// the place and the peers of the hand-off socket.
#include "tests/qt/qt_test_support.h"

#include "app/app.h"
#include "app/main_window.h"
#include "platform/qt/qt_dialogs.h"
#include "resources/nc_dialog_ids.h"
#include "store/line_store.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFileInfo>
#include <QLocalServer>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Editors started from two folders of programs, with their own home, runtime and
// temporary directories. The first editor is a process of its own, or this test process.
class HandOver : public QtEditorTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        root = fs::canonical(root_.path().toStdString()).string();
        for (const char *dir : {"home", "runtime", "tmp", "programs", "elsewhere"})
            fs::create_directory(root + "/" + dir);
        ::chmod((root + "/runtime").c_str(), 0700);
        env = QProcessEnvironment::systemEnvironment();
        const std::pair<const char *, std::string> vars[] = {{"QT_QPA_PLATFORM", "offscreen"},
                                                             {"VANTOR_HOME", root + "/home"},
                                                             {"XDG_RUNTIME_DIR", root + "/runtime"},
                                                             {"TMPDIR", root + "/tmp"}};
        for (const auto &[name, value] : vars) {
            env.insert(name, QString::fromStdString(value));
            saved_.emplace_back(name, qgetenv(name));
            qputenv(name, QByteArray::fromStdString(value));
        }
        socket = QtPlatform::InstanceSocketName();
        WriteAll(Program("first.nc"), "G01 X1\n");
        WriteAll(Elsewhere("second.nc"), "G01 X2\nM30\n");
    }

    void TearDown() override {
        QtEditorTest::TearDown();
        for (QProcess *p : {&first, &later})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        for (const auto &[name, value] : saved_)
            qputenv(name, value);
    }

    std::string Program(const std::string &name) const { return root + "/programs/" + name; }
    std::string Elsewhere(const std::string &name) const { return root + "/elsewhere/" + name; }

    void StartIn(QProcess &p, const std::string &dir, const QStringList &args) {
        p.setWorkingDirectory(QString::fromStdString(dir));
        p.setProcessEnvironment(env);
        p.start(VANTOR_PROGRAM, args);
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    // A first editor of its own, on a file of the programs folder.
    void StartFirst(const std::string &name) {
        StartIn(first, root + "/programs", {QString::fromStdString(name)});
        ASSERT_TRUE(QTest::qWaitFor([this] { return InstanceChannel::Exists(socket); }, 10000))
            << "the first editor never listened";
        ASSERT_TRUE(QTest::qWaitFor([&] { return OpenFileUnder(first.processId(), root) != ""; }));
        ASSERT_EQ(OpenFileUnder(first.processId(), root), Program(name));
    }

    // This test process as the first editor, on a file of the programs folder.
    void StartHere(const std::string &name, const std::string &content) {
        WriteAll(Program(name), content);
        Enter(root + "/programs");
        ASSERT_EQ(StartEditor({name}), 1);
        QApplication::processEvents();
        ASSERT_TRUE(InstanceChannel::Exists(socket));
    }

    // Runs a later editor to its end, letting this process's events through meanwhile.
    int RunLater(const std::string &dir, const QStringList &args, int timeoutMs = 20000) {
        StartIn(later, dir, args);
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return later.state() == QProcess::NotRunning; }, timeoutMs))
            << "the later start did not end";
        return later.state() == QProcess::NotRunning ? later.exitCode() : -1;
    }

    QTemporaryDir root_;
    std::string root;
    QProcessEnvironment env;
    QString socket;
    QProcess first, later;
    std::vector<std::pair<const char *, QByteArray>> saved_;
};

// Started in one folder, handed a file by a start in another folder by its relative name:
// the file opens, and neither folder holds anything of the editor's own.
TEST_F(HandOver, AFileFromAnotherFolderIsOpenedAndTheFoldersHoldOnlyPrograms) {
    StartFirst("first.nc");
    EXPECT_EQ(RunLater(root + "/elsewhere", {"second.nc"}), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return OpenFileUnder(first.processId(), root) == Elsewhere("second.nc"); }));
    EXPECT_EQ(NamesIn(root + "/programs"), std::vector<std::string>{"first.nc"});
    EXPECT_EQ(NamesIn(root + "/elsewhere"), std::vector<std::string>{"second.nc"});
    EXPECT_TRUE(fs::exists(root + "/home/VTED.INI"));
    EXPECT_TRUE(fs::is_directory(root + "/home/MACROS"));
    EXPECT_FALSE(fs::exists(root + "/home/newnm.fil")) << "the running editor consumed it";
    EXPECT_EQ(first.state(), QProcess::Running);
}

// The whole path is handed over, however long: a start in a folder whose path is far
// longer than 259 characters hands over the file there, never a cut path.
TEST_F(HandOver, ALongPathIsHandedOverWhole) {
    std::string deep = root + "/elsewhere";
    while (deep.size() < 300)
        deep += "/a-folder-with-a-long-name";
    fs::create_directories(deep);
    WriteAll(deep + "/part.nc", "G01 X3\n");
    StartFirst("first.nc");
    EXPECT_EQ(RunLater(deep, {"part.nc"}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return OpenFileUnder(first.processId(), root) == deep + "/part.nc";
    })) << OpenFileUnder(first.processId(), root);
    EXPECT_EQ(ReadAll(deep + "/part.nc"), "G01 X3\n");
    EXPECT_EQ(first.state(), QProcess::Running);
}

// A file handed over while the Renumber dialog is open waits for it: Enter renumbers the
// file the dialog was opened on, and the handed file opens afterwards.
TEST_F(HandOver, AFileHandedOverUnderADialogOpensWhenItHasClosed) {
    StartHere("bracket.nc", "N5 G01 X1\nN7 G01 X2\n");
    std::string during;
    int laterCode = -1;
    auto dialogRan = WhenModal<QDialog>([&](QDialog *dialog) {
        laterCode = RunLater(root + "/elsewhere", {"second.nc"});
        QTest::qWait(200); // time enough for a hand-over that does not wait
        during = Store.CurrentFile;
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    // Then "Renumber Complete.", then the question about the renumbered file.
    std::vector<std::string> boxes;
    std::function<void()> answer = [&] {
        WhenModal<QMessageBox>([&](QMessageBox *box) {
            boxes.push_back(box->text().toStdString());
            for (QAbstractButton *b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::YesRole ||
                    box->buttonRole(b) == QMessageBox::AcceptRole)
                    b->click();
            if (boxes.size() < 2)
                answer();
        });
    };
    answer();
    platform->Send(WM_COMMAND, IDM_RENUM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.size() == 2; }, 5000));
    ASSERT_TRUE(*dialogRan);
    EXPECT_EQ(laterCode, 0);
    EXPECT_EQ(during, Program("bracket.nc")) << "the file was switched under the dialog";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Renumber Complete.");
    EXPECT_EQ(boxes[1], "Save current changes? " + Program("bracket.nc"));
    EXPECT_EQ(ReadAll(Program("bracket.nc")), "N0001 G01 X1\nN0002 G01 X2\n");
    EXPECT_EQ(Store.CurrentFile, Elsewhere("second.nc"));
}

// With unsaved changes the running editor asks its question after it has taken the file:
// the later start has ended by then, with 0.
TEST_F(HandOver, ALaterStartEndsAtOnceWhileTheRunningEditorAsksAboutItsChanges) {
    StartHere("part.nc", "G01 X1\n");
    QTest::keyClicks(platform->TextWidget(), "N1 ");
    ASSERT_EQ(Store.PendingRow, 0);
    bool endedWhileAsked = false;
    std::string question;
    auto asked = WhenModal<QMessageBox>([&](QMessageBox *box) {
        question = box->text().toStdString();
        endedWhileAsked =
            QTest::qWaitFor([&] { return later.state() == QProcess::NotRunning; }, 10000);
        for (QAbstractButton *b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::NoRole)
                b->click();
    });
    EXPECT_EQ(RunLater(root + "/elsewhere", {"second.nc"}), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Store.CurrentFile == Elsewhere("second.nc"); }, 5000));
    ASSERT_TRUE(*asked);
    EXPECT_EQ(question, "Save current changes? " + Program("part.nc"));
    EXPECT_TRUE(endedWhileAsked) << "the later start waited for the question";
    EXPECT_EQ(Store.CurrentFile, Elsewhere("second.nc"));
    EXPECT_EQ(ReadAll(Program("part.nc")), "G01 X1\n");
}

// Exit closes the hand-over channel first: a start right after it becomes an editor of its
// own instead of handing its file to one that is ending.
TEST_F(HandOver, ExitClosesTheChannelFirst) {
    StartHere("part.nc", "G01 X1\n");
    platform->Send(WM_CLOSE);
    EXPECT_FALSE(platform->Window());
    EXPECT_FALSE(InstanceChannel::Exists(socket));
    StartIn(later, root + "/elsewhere", {"second.nc"});
    EXPECT_TRUE(QTest::qWaitFor([this] { return InstanceChannel::Exists(socket); }, 10000))
        << "the later start did not become the editor";
    EXPECT_EQ(later.state(), QProcess::Running);
}

// ---- the socket ---------------------------------------------------------------------------

// Without a usable runtime directory the socket goes to a directory only this user can
// open, never straight into /tmp.
TEST(HandOffSocket, LivesInADirectoryOnlyThisUserCanOpen) {
    QTemporaryDir open;
    ::chmod(open.path().toLocal8Bit().constData(), 0777);
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    for (const QByteArray &runtime : {QByteArray(), open.path().toLocal8Bit()}) {
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
        const QString name = QtPlatform::InstanceSocketName();
        const QString dir = QFileInfo(name).path();
        EXPECT_EQ(dir.toStdString(), "/tmp/vantor-" + std::to_string(::geteuid()));
        struct stat st;
        ASSERT_EQ(::lstat(dir.toLocal8Bit().constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 077, 0u);
    }
    qputenv("XDG_RUNTIME_DIR", saved);
}

// A process of another user that reaches the socket gets no answer and hands nothing over.
TEST(HandOffSocket, RequestsOfAnotherUserAreRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a second user";
    // Where the other user can reach it: under /tmp, not this test's own $TMPDIR.
    QTemporaryDir dir(QStringLiteral("/tmp/vantor-peer-XXXXXX"));
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
    const QString name = dir.filePath("Vantor-peer");
    TakingChannel taking;
    ASSERT_TRUE(taking.channel.Listen(name));
    // As if the socket's own protection had failed.
    ::chmod(name.toLocal8Bit().constData(), 0777);
    const std::string path = name.toStdString();
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ::_exit(4);
        (void)!::write(fd, "HANDOFF\n", 8);
        timeval wait{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char answer[8] = {};
        ssize_t n = ::read(fd, answer, sizeof answer - 1);
        ::_exit(n > 0 && std::string(answer).rfind("ACK", 0) == 0 ? 1 : 0);
    }
    int status = -1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 10000));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "another user's request was answered";
    QTest::qWait(100);
    EXPECT_EQ(taking.handoffs, 0);
}

} // namespace
} // namespace vantor

// The whole editor on the Qt platform: keys typed into the real text widget reach the line
// store, accelerators save, a file dialog opened by Ctrl+O loads the file chosen; and two real
// editor processes hand a file over.
#include "tests/qt/qt_test_support.h"

#include "app/app.h"
#include "app/main_window.h"
#include "platform/qt/qt_dialogs.h"
#include "store/line_store.h"

#include <QDir>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vantor {
namespace {

namespace fs = std::filesystem;

class EditorOnQt : public EditorOnQtTest {
  protected:
    std::string Open(const std::string &name, const std::string &content) {
        std::string path = home + "/" + name;
        WriteAll(path, content);
        EXPECT_EQ(StartEditor({path}), 1);
        EXPECT_NE(platform->Window(), nullptr);
        QApplication::processEvents();
        return path;
    }
};

TEST_F(EditorOnQt, TypedKeysReachTheStoreAndCtrlSSavesThem) {
    std::string path = Open("part.nc", "G01 X1.0\nG00 Z5\n");
    EXPECT_TRUE(platform->Window()->isVisible());
    EXPECT_EQ(platform->StatusField(STATUS_TITLE), "part.nc");
    EXPECT_TRUE(platform->IsMenuItemEnabled(IDM_SAVE));
    EXPECT_FALSE(platform->IsMenuItemEnabled(IDM_END_RECORD));
    EXPECT_TRUE(platform->MenuAction(IDM_ENABLE_COLORS)->isChecked());

    QTest::keyClicks(View(), "N10 ");
    EXPECT_EQ(Store.PendingRow, 0);
    EXPECT_EQ(std::string(PendingText()), "N10 G01 X1.0");
    EXPECT_EQ(platform->StatusField(STATUS_COLUMN), "5");
    EXPECT_EQ(platform->StatusField(STATUS_MESSAGE), "Edit Mode...");

    QTest::keyClick(View(), Qt::Key_Down);
    QTest::keyClick(View(), Qt::Key_End);
    QTest::keyClicks(View(), "0");
    EXPECT_EQ(platform->StatusField(STATUS_ROW), "2");
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadAll(path), "N10 G01 X1.0\nG00 Z50\n");
}

TEST_F(EditorOnQt, KeysAndTheInputMethodTypeCharactersPastLatin1IntoAUtf8File) {
    std::string path = Open("program.nc", "N10 (\xE7\xB2\x97)\n");
    EXPECT_EQ(platform->StatusField(STATUS_ENCODING), "UTF-8");
    QTest::keyClick(View(), Qt::Key_End);
    QTest::keyClick(View(), Qt::Key_Left);
    // A key whose layout gives a Cyrillic letter, then text composed by the input method.
    QKeyEvent cyrillic(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xD0\xA4"));
    QApplication::sendEvent(View(), &cyrillic);
    QInputMethodEvent composed;
    composed.setCommitString(QString::fromUtf8("\xE5\x8A\xA0\xC3\xA9"));
    QApplication::sendEvent(View(), &composed);
    EXPECT_EQ(std::string(PendingText()), "N10 (\xE7\xB2\x97\xD0\xA4\xE5\x8A\xA0\xC3\xA9)");
    // 粗 two cells, Ф one, 加 two, é one: the caret before ')' in column 12 (shown from 1).
    EXPECT_EQ(platform->StatusField(STATUS_COLUMN), "12");
    QTest::keyClick(View(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadAll(path), "N10 (\xE7\xB2\x97\xD0\xA4\xE5\x8A\xA0\xC3\xA9)\n");
}

TEST_F(EditorOnQt, CtrlOOpensTheFileChosenInTheDialog) {
    Open("part.nc", "G01 X1.0\n");
    WriteAll(home + "/other.nc", "M30\n");
    std::string caption;
    auto ran = WhenModal<QFileDialog>([&](QFileDialog *dialog) {
        caption = dialog->windowTitle().toStdString();
        auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
        edit->setText("other.nc");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::keyClick(View(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(*ran);
    EXPECT_EQ(caption, "Open file ");
    EXPECT_EQ(platform->StatusField(STATUS_TITLE), "other.nc");
    EXPECT_EQ(ReadRowText(0).Text, "M30");
}

TEST_F(EditorOnQt, AboutFromTheHelpMenuShowsTheVersion) {
    Open("part.nc", "G01 X1.0\n");
    std::vector<std::string> texts;
    auto ran = WhenModal<QDialog>([&](QDialog *dialog) {
        for (QLabel *label : dialog->findChildren<QLabel *>())
            texts.push_back(label->text().toStdString());
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    platform->MenuAction(IDM_ABOUT)->trigger();
    ASSERT_TRUE(*ran);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Ver 2.14"), texts.end());
    EXPECT_TRUE(platform->Window()->isVisible());
}

// Renumbering gives the event loop nothing until it is done; the row field still shows how
// far it has come, every 5000 rows.
TEST_F(EditorOnQt, RenumberShowsItsProgressInTheRowFieldAsItGoes) {
    std::string rows;
    for (int i = 0; i < 12000; ++i)
        rows += "N5 G01 X1\n";
    Open("long.nc", rows);
    PaintedTexts row(platform->StatusLabel(STATUS_ROW));
    PaintedTexts message(platform->StatusLabel(STATUS_MESSAGE));
    std::vector<std::string> rowBeforeBox, messageBeforeBox;
    std::shared_ptr<bool> box;
    auto dialog = WhenModal<QDialog>([&](QDialog *d) {
        box = WhenModal<QMessageBox>([&](QMessageBox *b) {
            rowBeforeBox = row.texts;
            messageBeforeBox = message.texts;
            QTest::keyClick(b, Qt::Key_Return);
        });
        QTest::keyClick(d, Qt::Key_Return);
    });
    platform->MenuAction(IDM_RENUM)->trigger();
    ASSERT_TRUE(*dialog);
    ASSERT_TRUE(box && *box);
    auto shown = [&](const std::string &text) {
        return std::find(rowBeforeBox.begin(), rowBeforeBox.end(), text) != rowBeforeBox.end();
    };
    EXPECT_TRUE(shown("5000") && shown("10000")) << ::testing::PrintToString(rowBeforeBox);
    EXPECT_NE(std::find(messageBeforeBox.begin(), messageBeforeBox.end(), "Renumbering file..."),
              messageBeforeBox.end());
    EXPECT_EQ(ReadRowText(11999).Text, "N12000 G01 X1");
}

// ---- two editor processes ----------------------------------------------------------------

class TwoEditors : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(settings.isValid());
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // A runtime directory of their own: no other editor of this user takes part. The
        // editors' own files go to a home directory of their own, away from the programs.
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("VANTOR_HOME", settings.path());
        env.insert("TMPDIR", settings.path());
        socket = runtime.path() + QString("/Vantor-%1").arg(getuid());
        WriteAll(Path("first.nc"), "G01 X1\n");
        WriteAll(Path("second.nc"), "G01 X2\nM30\n");
    }

    void TearDown() override {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(5000);
        }
    }

    std::string Path(const std::string &name) const {
        return home.path().toStdString() + "/" + name;
    }

    void StartIn(QProcess &p, const QStringList &args) {
        p.setWorkingDirectory(home.path());
        p.setProcessEnvironment(env);
        p.start(VANTOR_PROGRAM, args);
        ASSERT_TRUE(p.waitForStarted(5000));
    }

    // Runs a later editor to its end; returns its exit code.
    int RunLater(const QStringList &args) {
        QProcess later;
        StartIn(later, args);
        EXPECT_TRUE(later.waitForFinished(20000));
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
        return later.exitCode();
    }

    QTemporaryDir home, runtime, settings;
    QProcessEnvironment env;
    QString socket;
    QProcess first;
};

TEST_F(TwoEditors, ASecondEditorHandsItsFileToTheRunningOneAndEnds) {
    StartIn(first, {"first.nc"});
    ASSERT_TRUE(QTest::qWaitFor([this] { return InstanceChannel::Exists(socket); }, 10000))
        << "the first editor never listened";
    ASSERT_TRUE(QTest::qWaitFor([this] {
        return OpenFileUnder(first.processId(), home.path().toStdString()) == Path("first.nc");
    })) << "the first editor did not open its file";

    EXPECT_EQ(RunLater({"second.nc"}), 0);
    EXPECT_FALSE(fs::exists(Path("newnm.fil"))) << "the running editor consumed the hand-off";
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return OpenFileUnder(first.processId(), home.path().toStdString()) == Path("second.nc");
    }));
    EXPECT_EQ(first.state(), QProcess::Running);

    // A later editor on a missing file only brings the running one forward.
    EXPECT_EQ(RunLater({"missing.nc"}), 0);
    EXPECT_FALSE(fs::exists(Path("newnm.fil")));
    EXPECT_FALSE(fs::exists(Path("missing.nc")));
    EXPECT_EQ(OpenFileUnder(first.processId(), home.path().toStdString()), Path("second.nc"));
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(TwoEditors, AFileNameThatIsNotUtf8OpensAndIsHandedOverByItsOwnBytes) {
    // Names written on other machines: Latin-1 bytes, as the file system holds them.
    const std::string first_name = "caf\xe9 1.nc", second_name = "pi\xe8"
                                                                 "ce 2.nc";
    WriteAll(Path(first_name), "G01 X1\n");
    WriteAll(Path(second_name), "G01 X2\n");
    // The temporary directory cannot remove names it cannot spell.
    struct Remove {
        std::vector<std::string> paths;
        ~Remove() {
            for (const std::string &p : paths)
                fs::remove(p);
        }
    } remove{{Path(first_name), Path(second_name)}};
    // Through the shell, which passes the bytes on untouched.
    auto throughShell = [](const std::string &name) {
        return QStringList{"-c",
                           "exec \"$0\" \"$(printf '" +
                               QString::fromLatin1(name)
                                   .replace(QChar(0xe9), "\\351")
                                   .replace(QChar(0xe8), "\\350") +
                               "')\"",
                           VANTOR_PROGRAM};
    };
    first.setWorkingDirectory(home.path());
    first.setProcessEnvironment(env);
    first.start("/bin/sh", throughShell(first_name));
    ASSERT_TRUE(first.waitForStarted(5000));
    // The settings file is written at start-up too: wait for the program's own file, and for
    // the channel, before a second start may hand over.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return OpenFileUnder(first.processId(), home.path().toStdString()) == Path(first_name);
    })) << "the first editor did not open its file";
    ASSERT_TRUE(QTest::qWaitFor([this] { return InstanceChannel::Exists(socket); }, 10000))
        << "the first editor never listened";

    QProcess later;
    later.setWorkingDirectory(home.path());
    later.setProcessEnvironment(env);
    later.start("/bin/sh", throughShell(second_name));
    ASSERT_TRUE(later.waitForFinished(20000));
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return OpenFileUnder(first.processId(), home.path().toStdString()) == Path(second_name);
    }));
}

} // namespace
} // namespace vantor

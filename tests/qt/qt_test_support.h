// Helpers of the Qt platform tests: a window procedure that records what it is sent,
// answering a modal dialog from a timer while the code under test waits in it, the editor of
// this test process on the Qt platform, and the editor program run from a directory.
#pragma once

#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantor {

struct SentMessage {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    bool shift, ctrl; // Plat().IsKeyDown at the moment it was handled
};

// Every message the main window got, in order.
std::vector<SentMessage> &SentMessages();
LRESULT RecordingProc(WindowId window, unsigned message, WPARAM wParam, LPARAM lParam);
std::vector<SentMessage> MessagesOf(unsigned message);

// Runs `act` on the first modal widget of type W (and of this object name, if one is given)
// that comes up (polled from a timer, so it also answers a box opened inside another modal
// loop). The returned flag tells whether it ran.
template <typename W>
std::shared_ptr<bool> WhenModal(std::function<void(W *)> act, const QString &name = {}) {
    auto ran = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ran, name] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || (!name.isEmpty() && w->objectName() != name))
            return;
        timer->stop();
        timer->deleteLater();
        *ran = true;
        act(w);
    });
    timer->start();
    return ran;
}

// Runs `act` once the dialog of this resource is the active modal one.
inline std::shared_ptr<bool> WhenDialog(int resourceId, std::function<void(QDialog *)> act) {
    return WhenModal<QDialog>(std::move(act), QString("dialog%1").arg(resourceId));
}

// The texts a label showed each time it was painted.
class PaintedTexts : public QObject {
  public:
    explicit PaintedTexts(QLabel *label) : QObject(label), label_(label) {
        label->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            texts.push_back(label_->text().toStdString());
        return false;
    }
    std::vector<std::string> texts;

  private:
    QLabel *label_;
};

// A platform with a window on the recording procedure, shown at 800 x 600.
class QtPlatformTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    QWidget *View() const { return platform->TextWidget(); }

    std::unique_ptr<QtPlatform> platform;
};

// A hand-off channel that takes every hand-off and counts them.
struct TakingChannel {
    explicit TakingChannel(std::function<void()> activate = [] {})
        : channel(
              [this] {
                  ++handoffs;
                  channel.Acknowledge(true);
              },
              std::move(activate)) {}
    int handoffs = 0;
    InstanceChannel channel;
};

// Whole files, byte for byte.
std::string ReadAll(const std::string &path);
void WriteAll(const std::string &path, const std::string &content);
// The names in a directory, sorted.
std::vector<std::string> NamesIn(const std::string &dir);
// The file under dir that the process with this id has open, or empty.
std::string OpenFileUnder(qint64 pid, const std::string &dir);
bool HavePdfToText();

// This test process as the editor on the Qt platform; TearDown closes it without questions.
class QtEditorTest : public ::testing::Test {
  protected:
    // A fresh editor on the Qt platform, `dir` the current directory until TearDown.
    void Enter(const std::string &dir);
    void TearDown() override;
    QWidget *View() const { return platform->TextWidget(); }

    std::unique_ptr<QtPlatform> platform;

  private:
    std::filesystem::path previousDir_;
};

// The editor on the Qt platform in a fresh directory `home`.
class EditorOnQtTest : public QtEditorTest {
  protected:
    void SetUp() override;

    QTemporaryDir home_;
    std::string home;
};

// The editor program run in a fresh directory `dir` of its own.
class ProgramInDirTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string Path(const std::string &name) const {
        return dir.path().toStdString() + "/" + name;
    }
    // Runs the editor with these words; its exit code, its output in `out` and `err`.
    int Run(const QStringList &args);
    // The names in the directory, to see that a failed job leaves nothing behind.
    std::vector<std::string> Names() const { return NamesIn(dir.path().toStdString()); }

    QTemporaryDir dir;
    std::string out, err;
};

} // namespace vantor

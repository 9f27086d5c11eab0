// Helpers of the Qt platform tests: a window procedure that records what it is sent, and
// answering a modal dialog from a timer while the code under test waits in it.
#pragma once

#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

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

// Runs `act` on the first modal widget of type W that comes up (polled from a timer, so it
// also answers a box opened inside another modal loop). The returned flag tells whether it ran.
template <typename W> std::shared_ptr<bool> WhenModal(std::function<void(W *)> act) {
    auto ran = std::make_shared<bool>(false);
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act, ran] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        *ran = true;
        act(w);
    });
    timer->start();
    return ran;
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

} // namespace vantor

// The channel between editor instances inside one test process: the requesting side runs on
// its own thread, as a later editor would run in its own process.
#include "tests/qt/qt_test_support.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantor {
namespace {

bool RequestFromAnotherThread(const QString &name, const char *request) {
    auto answer = std::async(std::launch::async, [name, request] {
        return InstanceChannel::Request(name, request, 5000);
    });
    while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return answer.get();
}

TEST(InstanceChannel, AnswersAHandOffOnceTakenAndAnActivationRequest) {
    QTemporaryDir dir;
    const QString name = dir.filePath("Vantor-test");
    int activations = 0;
    {
        TakingChannel taking([&] { ++activations; });
        ASSERT_TRUE(taking.channel.Listen(name));
        EXPECT_TRUE(QFileInfo(name).exists());
        // User-only access: nobody else may hand this editor files.
        EXPECT_FALSE(QFileInfo(name).permissions() &
                     (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup |
                      QFileDevice::WriteGroup));
        EXPECT_TRUE(RequestFromAnotherThread(name, kHandoffRequest));
        EXPECT_EQ(taking.handoffs, 1);
        EXPECT_TRUE(RequestFromAnotherThread(name, kActivateRequest));
        EXPECT_EQ(activations, 1);
        EXPECT_EQ(taking.handoffs, 1);
    }
    // Nobody listens once the editor is gone.
    EXPECT_FALSE(InstanceChannel::Exists(name));
    EXPECT_FALSE(InstanceChannel::Request(name, kHandoffRequest, 1000));
}

TEST(InstanceChannel, TakesOverASocketLeftByAnEditorThatDied) {
    QTemporaryDir dir;
    const QString name = dir.filePath("Vantor-stale");
    // A bound socket nobody listens on any more, as a killed editor leaves it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", name.toLocal8Bit().constData());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo(name).exists());

    TakingChannel taking;
    ASSERT_TRUE(taking.channel.Listen(name));
    EXPECT_TRUE(RequestFromAnotherThread(name, kHandoffRequest));
    EXPECT_EQ(taking.handoffs, 1);
}

// A hand-off the editor could not take (no hand-off file in its home directory) is
// answered as such, and the later start knows.
TEST(InstanceChannel, AHandOffThatWasNotTakenIsAnsweredNo) {
    QTemporaryDir dir;
    const QString name = dir.filePath("Vantor-nak");
    int handoffs = 0;
    InstanceChannel *self = nullptr;
    InstanceChannel channel(
        [&] {
            ++handoffs;
            if (handoffs == 1)
                self->Acknowledge(false);
        },
        [] {});
    self = &channel;
    ASSERT_TRUE(channel.Listen(name));
    EXPECT_FALSE(RequestFromAnotherThread(name, kHandoffRequest));
    // Not answered at all by the handler: also no.
    EXPECT_FALSE(RequestFromAnotherThread(name, kHandoffRequest));
    EXPECT_EQ(handoffs, 2);
}

TEST(InstanceChannel, ASecondListenerDoesNotStealTheRunningEditorsSocket) {
    QTemporaryDir dir;
    const QString name = dir.filePath("Vantor-busy");
    int second = 0;
    TakingChannel running;
    ASSERT_TRUE(running.channel.Listen(name));
    InstanceChannel later([&] { ++second; }, [] {});
    EXPECT_FALSE(later.Listen(name));
    EXPECT_TRUE(RequestFromAnotherThread(name, kHandoffRequest));
    EXPECT_EQ(running.handoffs, 1);
    EXPECT_EQ(second, 0);
}

TEST(InstanceChannel, SocketNameIsPerUserInTheRuntimeDirectory) {
    const QString name = QtPlatform::InstanceSocketName();
    EXPECT_TRUE(name.endsWith(QString("/Vantor-%1").arg(getuid()))) << name.toStdString();
    EXPECT_TRUE(name.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
}

TEST(InstanceChannel, EachDesktopOfTheUserHasItsOwnSocket) {
    struct Case {
        const char *platform, *display, *suffix;
    } cases[] = {
        {"xcb", ":95", "-_95"},
        {"xcb", ":95.0", "-_95"}, // a screen of the same display
        {"xcb", ":96", "-_96"},
        {"xcb", "localhost:10.0", "-localhost_10"},
        {"xcb", "", ""},
        {"wayland", "wayland-1", "-wayland-1"},
        {"wayland", "/run/user/1000/wayland-0", "-_run_user_1000_wayland-0"},
        {"wayland", "", "-wayland-0"},
        {"offscreen", ":95", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QtPlatform::DesktopSuffix(c.platform, c.display).toStdString(), c.suffix)
            << c.platform << " " << c.display;
}

} // namespace
} // namespace vantor

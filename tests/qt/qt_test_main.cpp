// The Qt tests run on the offscreen desktop, with a per-user runtime directory of their own so
// that no editor of the user running meanwhile answers their hand-off requests.
#include "tests/qt/qt_test_support.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantor {

std::vector<SentMessage> &SentMessages() {
    static std::vector<SentMessage> messages;
    return messages;
}

LRESULT RecordingProc(WindowId, unsigned message, WPARAM wParam, LPARAM lParam) {
    SentMessages().push_back(
        {message, wParam, lParam, Plat().IsKeyDown(VK_SHIFT), Plat().IsKeyDown(VK_CONTROL)});
    return 0;
}

std::vector<SentMessage> MessagesOf(unsigned message) {
    std::vector<SentMessage> found;
    for (const SentMessage &m : SentMessages())
        if (m.message == message)
            found.push_back(m);
    return found;
}

void QtPlatformTest::SetUp() {
    SentMessages().clear();
    platform = std::make_unique<QtPlatform>();
    SetPlatform(platform.get());
    ASSERT_TRUE(platform->CreateMainWindow(RecordingProc));
    platform->Window()->resize(800, 600);
    platform->Window()->show();
    platform->Window()->activateWindow();
    View()->setFocus();
    QApplication::processEvents();
}

void QtPlatformTest::TearDown() {
    platform->DestroyMainWindow();
    platform.reset();
    SetPlatform(nullptr);
    QApplication::processEvents();
}

// Each test gets an editor home directory of its own ($VANTOR_HOME, also its $TMPDIR), so
// that no test reads or writes the settings and macros of the user running them, or of
// another test, and the work files of an editor a test kills go with the test.
class EditorHomePerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override {
        home_ = (std::filesystem::temp_directory_path() / "vantor-qt-home-XXXXXX").string();
        if (!mkdtemp(home_.data()))
            return;
        setenv("VANTOR_HOME", home_.c_str(), 1);
        const char *tmp = getenv("TMPDIR");
        hadTmp_ = tmp != nullptr;
        tmp_ = hadTmp_ ? tmp : "";
        setenv("TMPDIR", home_.c_str(), 1);
    }
    void OnTestEnd(const ::testing::TestInfo &) override {
        unsetenv("VANTOR_HOME");
        if (hadTmp_)
            setenv("TMPDIR", tmp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        std::error_code ec;
        std::filesystem::remove_all(home_, ec);
    }
    std::string home_, tmp_;
    bool hadTmp_ = false;
};

} // namespace vantor

int main(int argc, char **argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string runtime = (std::filesystem::temp_directory_path() / "vantor-qt-XXXXXX").string();
    if (mkdtemp(runtime.data()))
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new vantor::EditorHomePerTest);
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
    return result;
}

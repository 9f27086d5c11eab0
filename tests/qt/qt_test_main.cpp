// The Qt tests run on the offscreen desktop, with a per-user runtime directory of their own so
// that no editor of the user running meanwhile answers their hand-off requests.
#include "tests/qt/qt_test_support.h"
#include "tests/support/test_directory.h"

#include "app/app.h"
#include "store/line_store.h"
#include "store/store_internal.h"

#include <QApplication>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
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

std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string &path, const std::string &content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<std::string> NamesIn(const std::string &dir) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string OpenFileUnder(qint64 pid, const std::string &dir) {
    std::error_code ec;
    for (const auto &entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        // The work directory is held open too; only a file counts.
        if (target.rfind(dir + "/", 0) == 0 && !std::filesystem::is_directory(target, ec))
            return target;
    }
    return {};
}

bool HavePdfToText() { return !QStandardPaths::findExecutable("pdftotext").isEmpty(); }

void QtEditorTest::Enter(const std::string &dir) {
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ResetAllState();
    platform = std::make_unique<QtPlatform>();
    SetPlatform(platform.get());
}

void QtEditorTest::TearDown() {
    if (!platform)
        return;
    if (platform->Window()) {
        MutableStore.Modified = 0; // leave without questions
        platform->Send(WM_CLOSE);
    }
    CloseStore();
    platform.reset();
    SetPlatform(nullptr);
    QApplication::processEvents();
    std::filesystem::current_path(previousDir_);
}

void EditorOnQtTest::SetUp() {
    ASSERT_TRUE(home_.isValid());
    home = home_.path().toStdString();
    Enter(home);
}

int ProgramInDirTest::Run(const QStringList &args) {
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(VANTOR_PROGRAM, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    out = p.readAllStandardOutput().toStdString();
    err = p.readAllStandardError().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Each test gets an editor home directory of its own ($VANTOR_HOME, also its $TMPDIR), so
// that no test reads or writes the settings and macros of the user running them, or of
// another test, and the work files of an editor a test kills go with the test.
class EditorHomePerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override {
        home_ = MakeTestDirectory("vantor-qt-home");
        if (home_.empty())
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
    const std::string runtime = vantor::MakeTestDirectory("vantor-qt");
    if (!runtime.empty())
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new vantor::EditorHomePerTest);
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(runtime, ec);
    return result;
}

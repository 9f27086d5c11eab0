// The editor program: the core on the Qt desktop.
#include "app/app.h"
#include "app/nc_batch.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QGuiApplication>

#include <string>
#include <vector>

namespace {

// A job without a window (printing into a PDF file) needs Qt's painting but no desktop.
int Windowless(int argc, char **argv, const std::vector<std::string> &args) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    vantor::QtPlatform platform;
    platform.SetWindowless(true);
    vantor::SetPlatform(&platform);
    int code = vantor::VantorMain(args);
    vantor::SetPlatform(nullptr);
    return code;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The NC utilities over files run without a window, on no desktop at all.
    if (vantor::IsUtilityCommand(args))
        return vantor::RunUtilityCommand(args, stdout, stderr, true);
    // Help, version, a bad command line and the compare to standard output need no desktop.
    vantor::CommandLine line = vantor::ParseCommandLine(args);
    if (line.showHelp || line.showVersion || !line.error.empty() ||
        line.mode == vantor::StartMode::Diff)
        return vantor::VantorMain(args);
    if (line.mode == vantor::StartMode::Print || line.mode == vantor::StartMode::PrintCompare)
        return Windowless(argc, argv, args);

    // The application takes its own options out of argv; what is left are ours, as the
    // bytes the file system knows (a name need not be valid in the locale's encoding).
    QApplication application(argc, argv);
    args.assign(argv + 1, argv + argc);
    vantor::QtPlatform platform;
    vantor::SetPlatform(&platform);
    int code = vantor::VantorMain(args);
    vantor::SetPlatform(nullptr);
    return code;
}

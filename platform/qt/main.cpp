// The editor program: the core on the Qt desktop.
#include "app/app.h"
#include "app/nc_batch.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

int signalPipe[2] = {-1, -1};

extern "C" void NoteEndSignal(int signal) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    (void)!::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGHUP (a kill, a closed terminal, a logout) reach the editor from its event
// loop, also while a dialog waits: it keeps its unsaved changes for the next start and ends
// there, without returning to the dialog.
void EndOnTerminationSignals(QObject *parent) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        unsigned char signal = 0;
        if (::read(signalPipe[0], &signal, 1) != 1)
            return;
        const int code = vantor::EndOnSignal(signal);
        std::fflush(nullptr);
        ::_exit(code);
    });
    struct sigaction action = {};
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGHUP})
        ::sigaction(s, &action, nullptr);
}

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
    // The backplot's picture is painted by Qt into an image, with no desktop.
    if (!args.empty() && args[0] == "--plot")
        return Windowless(argc, argv, args);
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
    EndOnTerminationSignals(&application);
    int code = vantor::VantorMain(args);
    vantor::SetPlatform(nullptr);
    return code;
}

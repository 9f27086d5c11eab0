// The editor program: the core on the Qt desktop.
#include "app/app.h"
#include "platform/qt/qt_platform.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help, version and a bad command line need no desktop.
    vantor::CommandLine line = vantor::ParseCommandLine(args);
    if (line.showHelp || line.showVersion || !line.error.empty())
        return vantor::VantorMain(args);

    QApplication application(argc, argv);
    args.clear();
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        args.push_back(arguments[i].toLocal8Bit().toStdString());
    vantor::QtPlatform platform;
    vantor::SetPlatform(&platform);
    int code = vantor::VantorMain(args);
    vantor::SetPlatform(nullptr);
    return code;
}

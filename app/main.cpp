#include <QApplication>
#include <cstdio>

#include "app/command_line.h"
#include "app/quorvane_app.h"

int main(int argc, char** argv) {
    // Read before the application starts, so that --help needs no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = ParseCommandLine(arguments);
    if (!commandLine.cameras) {
        std::fputs(commandLine.text.toLocal8Bit().constData(),
                   commandLine.exitCode ? stderr : stdout);
        return commandLine.exitCode;
    }
    QApplication application(argc, argv);
    nimbrel::UseCameraSources(*commandLine.cameras);
    CQuorvaneApp theApp;
    theApp.InitInstance();
    return 0;
}

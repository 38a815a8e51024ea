#include <QApplication>
#include <cstdio>

#include "app/command_line.h"
#include "app/quorvane_app.h"
#include "runner/run_command.h"
#include "runner/run_options.h"

int main(int argc, char** argv) {
    // Read before the application starts, so that --help needs no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const ProgramCommandLine program = ParseProgramCommandLine(arguments);
    if (!program.cameras) {
        std::fprintf(stderr, "quorvane: %s\n%s", program.error.toLocal8Bit().constData(),
                     RunUsage().toLocal8Bit().constData());
        return 2;
    }
    nimbrel::UseCameraSources(*program.cameras);
    if (IsRunCommandLine(program.rest)) return RunCommand(argc, argv, program.rest);

    QApplication application(argc, argv);
    CQuorvaneApp theApp;
    theApp.InitInstance();
    return 0;
}

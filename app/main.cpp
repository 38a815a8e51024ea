#include <QApplication>

#include "app/quorvane_app.h"
#include "runner/run_command.h"
#include "runner/run_options.h"

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (IsRunCommandLine(arguments)) return RunCommand(argc, argv);

    QApplication application(argc, argv);
    CQuorvaneApp theApp;
    theApp.InitInstance();
    return 0;
}

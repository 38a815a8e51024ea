#include <QApplication>
#include <cstdio>

#include "app/quorvane_app.h"
#include "app/window_session_end.h"
#include "program/command_line.h"
#include "runner/camera_list.h"
#include "runner/run_command.h"
#include "runner/run_options.h"
#include "runner/stop_signals.h"

namespace {

void Print(std::FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

}  // namespace

int main(int argc, char** argv) {
    // Read before the application starts, so that --help needs no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const ProgramCommandLine line = ParseProgramCommandLine(arguments);
    switch (line.kind) {
        case ProgramCommandLine::Kind::kUsageError:
            return PrintUsageError(line.error);
        case ProgramCommandLine::Kind::kHelp:
            Print(stdout, RunUsage());
            return 0;
        case ProgramCommandLine::Kind::kVersion:
            Print(stdout, ProgramVersionLine() + QLatin1Char('\n'));
            return 0;
        case ProgramCommandLine::Kind::kListCameras:
            nimbrel::UseCameraSources(*line.cameras);
            return ListCamerasCommand(line.camerasText, line.asJson);
        case ProgramCommandLine::Kind::kRun:
            nimbrel::UseCameraSources(*line.cameras);
            return RunCommand(argc, argv, line.run);
        case ProgramCommandLine::Kind::kWindow:
            break;
    }
    nimbrel::UseCameraSources(*line.cameras);
    QApplication application(argc, argv);
    // SIGINT and SIGTERM (a logout among them) end the session as the command
    // line's run ends: the runs stop, their records are written, the windows close.
    WindowSessionEnd sessionEnd;
    StopSignals stopSignals(
        [&sessionEnd](const char* name) { sessionEnd.Begin(QString::fromLatin1(name)); });
    CQuorvaneApp theApp;
    theApp.InitInstance();
    return 0;
}

#include "app/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Quorvane: a bench tool that puts cameras through repeated, unattended checks."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption cameras(
        QStringLiteral("cameras"),
        QStringLiteral("Where cameras come from, a comma-separated list of: sim (the simulated "
                       "bench), genicam (GenICam cameras on GigE Vision and USB3 Vision, through "
                       "Aravis), genicam-fake (Aravis' in-process fake camera only; no network). "
                       "Default: sim."),
        QStringLiteral("sources"), QStringLiteral("sim"));
    parser.addOption(cameras);

    // Read before the application exists: the usage line names the program from
    // the arguments given, not from the application.
    const QString program = arguments.isEmpty() ? QString() : QFileInfo(arguments[0]).fileName();
    auto usage = [&] {
        return parser.helpText().replace(QRegularExpression(QStringLiteral("^Usage: \\S+")),
                                         QStringLiteral("Usage: ") + program);
    };
    CommandLine result;
    if (!parser.parse(arguments)) {
        result.exitCode = 2;
        result.text = parser.errorText() + QLatin1Char('\n') + usage();
        return result;
    }
    if (parser.isSet(help)) {
        result.text = usage();
        return result;
    }
    const QString value = parser.value(cameras);
    result.cameras = nimbrel::ParseCameraSources(value.toStdString());
    if (!result.cameras) {
        result.exitCode = 2;
        result.text = QStringLiteral("Unknown camera source in --cameras %1\n").arg(value) +
                      usage();
    }
    return result;
}

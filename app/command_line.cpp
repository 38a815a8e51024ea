#include "app/command_line.h"

namespace {

const QString kOption = QStringLiteral("--cameras");

ProgramCommandLine Mistake(const QString& error) {
    ProgramCommandLine line;
    line.error = error;
    return line;
}

}  // namespace

ProgramCommandLine ParseProgramCommandLine(const QStringList& arguments) {
    ProgramCommandLine line;
    QString value;
    bool seen = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool joined = argument.startsWith(kOption + QLatin1Char('='));
        if (i == 0 || (argument != kOption && !joined)) {
            line.rest << argument;
            continue;
        }
        if (seen) return Mistake(QStringLiteral("--cameras is given twice"));
        seen = true;
        if (joined) {
            value = argument.mid(kOption.size() + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return Mistake(QStringLiteral("--cameras needs a value"));
        }
    }
    line.cameras = nimbrel::ParseCameraSources(seen ? value.toStdString() : "sim");
    if (!line.cameras) {
        return Mistake(QString("unknown camera source in --cameras \"%1\" (the sources: sim, "
                               "genicam, genicam-fake, gige:ADDRESS, separated by commas)")
                           .arg(value));
    }
    return line;
}

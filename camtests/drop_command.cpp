#include "camtests/drop_command.h"

#include <QProcess>
#include <QStringList>
#include <mutex>

namespace {

std::mutex g_commandMutex;
QString g_command;  // guarded by g_commandMutex

}  // namespace

void SetDropCommand(const QString& command) {
    std::lock_guard lock(g_commandMutex);
    g_command = command;
}

QString DropCommand() {
    std::lock_guard lock(g_commandMutex);
    return g_command;
}

bool DropCommandIsUsable(const QString& command) {
    return !QProcess::splitCommand(command).isEmpty();
}

DropCommandResult RunDropCommand(const QString& command) {
    QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty()) return {DropCommandEnd::kNotStarted};
    const QString program = words.takeFirst();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, words);
    if (!process.waitForStarted(kDropCommandLimitMs)) return {DropCommandEnd::kNotStarted};
    if (!process.waitForFinished(kDropCommandLimitMs)) {
        process.kill();
        process.waitForFinished(kDropCommandLimitMs);
        return {DropCommandEnd::kTimedOut};
    }
    if (process.exitStatus() == QProcess::CrashExit) return {DropCommandEnd::kCrashed};
    if (process.exitCode() != 0) return {DropCommandEnd::kFailingStatus, process.exitCode()};
    return {DropCommandEnd::kRan};
}

#include "camtests/completion_text.h"

#include <filesystem>

#include "platform/paths.h"

namespace fs = std::filesystem;

QString TroubleLine(const RunTrouble& trouble) {
    const int seconds = static_cast<int>(kHandshakeLimitMs / 1000);
    switch (trouble.missed) {
        case Handshake::kToggle:
            return QString("The camera was not opened or closed within %1 s in cycle %2.")
                .arg(seconds)
                .arg(trouble.cycle);
        case Handshake::kLiveResolution:
            return QString("Live resolution %1 was not set within %2 s in cycle %3.")
                .arg(trouble.resolution)
                .arg(seconds)
                .arg(trouble.cycle);
        case Handshake::kCapture:
            return QString("No frame arrived within %1 s in cycle %2.")
                .arg(seconds)
                .arg(trouble.cycle);
        case Handshake::kRoiCapture:
            return QString("No %1 x %2 frame arrived within %3 s.")
                .arg(trouble.width)
                .arg(trouble.height)
                .arg(seconds);
        case Handshake::kNone:
            break;
    }
    return QString();
}

QString CycleTrouble(const CycleOutcome& outcome, const RunTrouble& trouble) {
    if (outcome.blackFrame) return QStringLiteral("black frame");
    return outcome.missed == Handshake::kNone ? QString() : TroubleLine(trouble);
}

QString FailedSavesLine(int failedSaves, const std::string& folder) {
    if (failedSaves <= 0) return QString();
    const QString where = QString::fromStdString(folder);
    if (failedSaves == 1) return QString("1 capture could not be saved in %1.").arg(where);
    return QString("%1 captures could not be saved in %2.").arg(failedSaves).arg(where);
}

QString PerUserFolderLine(const std::string& folder) {
    if (folder.empty() || fs::path(folder).parent_path() != fs::path(PerUserDataFolder())) {
        return QString();
    }
    return QString("The captures are in %1, as the program's folder cannot be written.")
        .arg(QString::fromStdString(folder));
}

QString CompletionText(const QString& text, const QStringList& lines) {
    QString result = text;
    for (const QString& line : lines) {
        if (!line.isEmpty()) result += "\n" + line;
    }
    return result;
}

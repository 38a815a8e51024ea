#include "camtests/completion_text.h"

#include <filesystem>

#include "platform/paths.h"

namespace fs = std::filesystem;

namespace {

QString MissedLine(Handshake missed, int cycle) {
    const int seconds = static_cast<int>(kHandshakeLimitMs / 1000);
    switch (missed) {
        case Handshake::kToggle:
            return QString("The camera was not opened or closed within %1 s in cycle %2.")
                .arg(seconds)
                .arg(cycle);
        case Handshake::kLiveResolution:
            return QString("The live resolution did not change within %1 s in cycle %2.")
                .arg(seconds)
                .arg(cycle);
        case Handshake::kCapture:
            return QString("No frame arrived within %1 s in cycle %2.").arg(seconds).arg(cycle);
        case Handshake::kNone:
            break;
    }
    return QString();
}

QString FailedSavesLine(int failedSaves, const std::string& folder) {
    const QString where = QString::fromStdString(folder);
    if (failedSaves == 1) return QString("1 capture could not be saved in %1.").arg(where);
    return QString("%1 captures could not be saved in %2.").arg(failedSaves).arg(where);
}

}  // namespace

QString CompletionText(const QString& text, Handshake missed, int cycle, int failedSaves,
                       const std::string& folder) {
    QString result = text;
    if (missed != Handshake::kNone) result += "\n" + MissedLine(missed, cycle);
    if (failedSaves > 0) result += "\n" + FailedSavesLine(failedSaves, folder);
    if (!folder.empty() && fs::path(folder).parent_path() == fs::path(PerUserDataFolder())) {
        result += "\n" + QString("The captures are in %1, as the program's folder cannot be written.")
                              .arg(QString::fromStdString(folder));
    }
    return result;
}

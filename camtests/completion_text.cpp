/*
 * Turns what a test run found into English sentences: a missed handshake, failed saves, the folder
 * used and the capture checks. The builders return an empty string or list when there is nothing
 * to tell, and CompletionText skips empty strings, so their results can be joined without checking
 * each one. CycleTrouble words a missed handshake through TroubleLine, which keeps the two texts
 * the same. Nothing is stored between calls.
 */
#include "camtests/completion_text.h"

#include <filesystem>

#include "platform/paths.h"

namespace fs = std::filesystem;

// The switch has no default, so a new Handshake value needs a case of its own here; without one it
// yields an empty line and the trouble goes untold.
QString TroubleLine(const RunTrouble& trouble) {
    const int seconds = static_cast<int>(kHandshakeLimitMs / 1000);
    // A limitMs of 0 means the trouble has no limit of its own, and the general one is shown.
    // Whole-number division drops part seconds: 2500 ms reads as 2 s.
    const int frameSeconds =
        static_cast<int>((trouble.limitMs ? trouble.limitMs : kHandshakeLimitMs) / 1000);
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
                .arg(frameSeconds)
                .arg(trouble.cycle);
        case Handshake::kRoiCapture:
            return QString("No %1 x %2 frame arrived within %3 s.")
                .arg(trouble.width)
                .arg(trouble.height)
                .arg(frameSeconds);
        case Handshake::kBitDepthFrame:
            return QString("No frame arrived within %1 s after the switch to %2 bits in cycle %3.")
                .arg(frameSeconds)
                .arg(trouble.bitDepth)
                .arg(trouble.cycle);
        case Handshake::kSettingFrame:
            return QString("No frame arrived within %1 s after a setting changed in cycle %2.")
                .arg(frameSeconds)
                .arg(trouble.cycle);
        case Handshake::kCameraBack:
            return QString("The camera was not back within %1 s after it was dropped in cycle %2.")
                .arg(frameSeconds)
                .arg(trouble.cycle);
        case Handshake::kReturnFrame:
            return QString(
                       "The camera was open again but no frame arrived within %1 s in cycle %2.")
                .arg(frameSeconds)
                .arg(trouble.cycle);
        // Not a timeout, so no seconds are given: a camera did open, but a different one.
        case Handshake::kSameCamera:
            return QString("Another camera was opened in place of the dropped one in cycle %1.")
                .arg(trouble.cycle);
        case Handshake::kDropCommand:
            return QString("The camera could not be dropped in cycle %1: %2.")
                .arg(trouble.cycle)
                .arg(DropCommandEndText(trouble.drop));
        case Handshake::kNone:
            break;
    }
    return QString();
}

// The first match wins: a black frame hides a missing trigger frame, and either hides a missed
// handshake. Only the last takes its text from TroubleLine, and kBoxLine marks it as such.
CycleTroubleText CycleTrouble(const CycleOutcome& outcome, const RunTrouble& trouble) {
    if (outcome.blackFrame) return {QStringLiteral("black frame")};
    if (outcome.triggerFrameMissing) return {QStringLiteral("no frame came for its trigger")};
    if (outcome.missed == Handshake::kNone) return {};
    return {TroubleLine(trouble), TroubleSource::kBoxLine};
}

QString FailedSavesLine(int failedSaves, const std::string& folder) {
    if (failedSaves <= 0) return QString();
    const QString where = QString::fromStdString(folder);
    if (failedSaves == 1) return QString("1 capture could not be saved in %1.").arg(where);
    // The folder is filled in last, so a "%1" within its name is not taken for a place to fill.
    return QString("%1 captures could not be saved in %2.").arg(failedSaves).arg(where);
}

// Speaks up only when the folder lies directly inside the per-user data folder. If that were
// /data/q, then /data/q/run1 gives the line, but /data/q/run1/a and an empty folder do not. The
// paths are compared as text, without looking at the disk.
QString PerUserFolderLine(const std::string& folder) {
    if (folder.empty() || fs::path(folder).parent_path() != fs::path(PerUserDataFolder())) {
        return QString();
    }
    return QString("The captures are in %1, as the program's folder cannot be written.")
        .arg(QString::fromStdString(folder));
}

// One pass counts each problem and remembers the first record that has it; a record can count as
// both wrong in size and repeated.
QStringList CaptureCheckLines(const CaptureChecks& checks) {
    int wrongSize = 0, repeated = 0;
    const int incomplete = checks.IncompleteFrames();
    const CaptureRecord* firstWrong = nullptr;
    const CaptureRecord* firstRepeat = nullptr;
    for (const CaptureRecord& record : checks.Records()) {
        // The old count is compared, so only the first hit sets the pointer. With wrong sizes in
        // cycles 3 and 7, the count ends at 2 and the line quotes cycle 3.
        if (record.wrongSize && wrongSize++ == 0) firstWrong = &record;
        if (record.repeated && repeated++ == 0) firstRepeat = &record;
    }
    QStringList lines;
    if (firstWrong) {
        // Quotes the first problem of the record, so CaptureProblems must return at least one for
        // a wrong size and list the size before others.
        const QString where =
            QString("cycle %1: %2")
                .arg(firstWrong->cycle)
                .arg(QString::fromStdString(CaptureProblems(*firstWrong).front()));
        lines << (wrongSize == 1 ? QString("1 capture was not the size asked (%1).").arg(where)
                                 : QString("%1 captures were not the size asked (%2).")
                                       .arg(wrongSize)
                                       .arg(where));
    }
    if (firstRepeat) {
        lines << (repeated == 1
                      ? QString("1 capture repeated the frame before it (in cycle %1).")
                            .arg(firstRepeat->cycle)
                      : QString("%1 captures repeated the frame before them (first in cycle %2).")
                            .arg(repeated)
                            .arg(firstRepeat->cycle));
    }
    if (incomplete > 0) {
        lines << (incomplete == 1 ? QString("1 frame arrived incomplete.")
                                  : QString("%1 frames arrived incomplete.").arg(incomplete));
    }
    if (checks.Stalls() > 0) {
        // One decimal: a longest stall of 2.34 s is shown as 2.3.
        const QString longest = QString::number(checks.LongestStallSeconds(), 'f', 1);
        lines << (checks.Stalls() == 1
                      ? QString("The live picture stalled once (%1 s).").arg(longest)
                      : QString("The live picture stalled %1 times (longest %2 s).")
                            .arg(checks.Stalls())
                            .arg(longest));
    }
    return lines;
}

QString CaptureTroubleLine(const CaptureRecord& capture) {
    const std::vector<std::string> problems = CaptureProblems(capture);
    if (problems.empty()) return {};
    QStringList words;
    for (const std::string& problem : problems) words << QString::fromStdString(problem);
    // Both values go in with a single call, so a "%2" in the file name stays as it is instead of
    // being replaced by the problems.
    return QString("capture %1: %2")
        .arg(QString::fromStdString(capture.file), words.join(QStringLiteral(", ")));
}

// Each line that is not empty starts on a new row under the text: "Done." with an empty line and
// "A" gives two rows, with no gap between them.
QString CompletionText(const QString& text, const QStringList& lines) {
    QString result = text;
    for (const QString& line : lines) {
        if (!line.isEmpty()) result += "\n" + line;
    }
    return result;
}

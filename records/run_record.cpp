#include "records/run_record.h"

#include <QDir>
#include <algorithm>

QStringList RunRecord::Failures() const {
    QStringList failures;
    if (!stoppedBy.isEmpty()) {
        failures << QString("stopped by %1 after %2 of %3 cycles")
                        .arg(stoppedBy)
                        .arg(CyclesDone())
                        .arg(cyclesAsked);
    }
    failures << problems;
    for (const CycleRecord& cycle : cycles) {
        // An unanswered request is told by the box's own line, among the extra lines.
        if (!cycle.trouble.isEmpty() && cycle.troubleSource != TroubleSource::kBoxLine)
            failures << QString("cycle %1: %2").arg(cycle.number).arg(cycle.trouble);
    }
    if (stoppedBy.isEmpty() && problems.isEmpty() && CyclesDone() < cyclesAsked) {
        failures << QString("%1 of %2 cycles done").arg(CyclesDone()).arg(cyclesAsked);
    }
    failures << extraLines;
    return failures;
}

QString RunRecord::Outcome() const {
    if (!stoppedBy.isEmpty()) return QStringLiteral("stopped");
    if (!Failures().isEmpty()) return QStringLiteral("failed");
    return nothingTested ? QStringLiteral("not tested") : QStringLiteral("passed");
}

int RunRecord::ExitStatus() const {
    const QString outcome = Outcome();
    if (outcome == QLatin1String("passed")) return 0;
    return outcome == QLatin1String("not tested") ? 3 : 1;
}

const QStringList& RunRecordFileNames() {
    static const QStringList names{QStringLiteral("run.html"), QStringLiteral("run.json")};
    return names;
}

QStringList CaptureFilesIn(const QString& folder) {
    if (folder.isEmpty()) return {};
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : RunRecordFileNames()) files.removeAll(name);
    return files;
}

QString RunRecord::Ending() const {
    if (!stoppedBy.isEmpty()) {
        return QString("stopped by %1 after %2 of %3 cycles")
            .arg(stoppedBy)
            .arg(CyclesDone())
            .arg(cyclesAsked);
    }
    if (!problems.isEmpty()) return problems.first();
    for (const CycleRecord& cycle : cycles) {
        // A box line ("No frame arrived ... in cycle 2.") names its cycle already.
        if (cycle.troubleSource == TroubleSource::kBoxLine) return cycle.trouble;
        if (!cycle.trouble.isEmpty())
            return QString("%1 in cycle %2").arg(cycle.trouble).arg(cycle.number);
    }
    if (CyclesDone() < cyclesAsked)
        return QString("ended after %1 of %2 cycles").arg(CyclesDone()).arg(cyclesAsked);
    return QStringLiteral("completed");
}

std::vector<PhaseSummary> RunRecord::Phases() const {
    std::vector<PhaseSummary> summaries;
    std::vector<qint64> times;
    times.reserve(cycles.size());
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
        times.clear();
        for (const CycleRecord& cycle : cycles) {
            if (const auto ms = cycle.timing.PhaseMs(PhaseAt(p))) times.push_back(*ms);
        }
        if (times.empty()) continue;
        std::sort(times.begin(), times.end());
        const auto n = times.size();
        const auto rank = [&](std::size_t percent) {
            return times[std::max<std::size_t>(1, (percent * n + 99) / 100) - 1];
        };
        summaries.push_back({PhaseAt(p), static_cast<int>(n), rank(50), rank(95), times.back()});
    }
    return summaries;
}

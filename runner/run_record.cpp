#include "runner/run_record.h"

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
        if (!cycle.trouble.isEmpty() && !extraLines.contains(cycle.trouble))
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
    return Failures().isEmpty() ? QStringLiteral("passed") : QStringLiteral("failed");
}

int RunRecord::ExitStatus() const {
    return Outcome() == QLatin1String("passed") ? 0 : 1;
}

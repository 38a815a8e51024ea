/*
 * Derives the verdict from the run's stored fields: Outcome() builds on Failures(), and
 * ExitStatus() on Outcome().
 */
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
        if (!cycle.trouble.isEmpty())
            failures << QString("cycle %1: %2").arg(cycle.number).arg(cycle.trouble);
    }
    // Missing cycles are reported only when no stop or problem already accounts for them, as in "7
    // of 10 cycles done".
    if (stoppedBy.isEmpty() && problems.isEmpty() && CyclesDone() < cyclesAsked) {
        failures << QString("%1 of %2 cycles done").arg(CyclesDone()).arg(cyclesAsked);
    }
    failures << extraLines;
    return failures;
}

QString RunRecord::Outcome() const {
    // The order matters: a stop also puts a line in Failures(), and nothingTested counts only when
    // that list is empty.
    if (!stoppedBy.isEmpty()) return QStringLiteral("stopped");
    if (!Failures().isEmpty()) return QStringLiteral("failed");
    return nothingTested ? QStringLiteral("not tested") : QStringLiteral("passed");
}

int RunRecord::ExitStatus() const {
    const QString outcome = Outcome();
    if (outcome == QLatin1String("passed")) return 0;
    return outcome == QLatin1String("not tested") ? 3 : 1;
}

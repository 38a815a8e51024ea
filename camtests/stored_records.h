// A finished run's record against the bench's results database and limits:
// its measures judged by the engineer's limits before its box is made, and
// the record stored (or kept in the outbox when the database is away) as the
// run ends, from the window and the command line alike.
#pragma once

#include <QStringList>
#include <vector>

#include "records/measurement.h"
#include "results/limits.h"

struct RunRecord;

// The limits file in force, read anew for each run: no rules when there is
// none; `error` names the file and line of a mistake.
LimitsFile LimitsForNextRun();

struct RecordLimits {
    std::vector<Measurement> judged;  // the measures that have a limit
    QStringList breaches;             // one line a measure outside its limits
    QStringList marginal;             // one note a measure inside its marginal band
};

// Judges the record's measures (its phases, stream and checks) by `rules`.
RecordLimits JudgeRecordLimits(const RunRecord& record, const std::vector<LimitRule>& rules);

// Stores the record where the program was told to (nowhere until it was
// told); the lines its box and summary get about it, none when all went well.
QStringList StoreFinishedRecord(const RunRecord& record);

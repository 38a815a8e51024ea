// Storing a run as it ends, and sending what waits: when the store cannot be
// reached or written, the run's record waits in the outbox and the run is
// not failed for it. The run id makes every send idempotent.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

#include "records/run_record.h"
#include "results/bench_results.h"
#include "results/outbox.h"
#include "results/results_store.h"

struct RunStoring {
    enum class Kind { kNotAsked, kStored, kAlreadyStored, kKept, kLost };
    Kind kind = Kind::kNotAsked;
    StoreProblem problem;  // kKept, kLost: why the store did not take it
    QString keepError;     // kLost: why the outbox could not keep it either
    int sentFromOutbox = 0;
};

// The notes a run's record gets about its storing; none when it was stored
// or storing was not asked for.
std::vector<Note> StoringNotes(const RunStoring& storing);
// The same as the box and summary word them.
QStringList RunStoringNotes(const RunStoring& storing);

// The run's record document with what a store needs beside it: the bench's
// station, host and program version.
QJsonObject DocumentToStore(const QJsonObject& document, const BenchResults& bench);

// Stores a finished run's record: first what waits in the outbox, then this run.
RunStoring StoreFinishedRun(const BenchResults& bench, const QJsonObject& document,
                            const QString& folder);

struct SyncReport {
    int sent = 0;        // stored now
    int already = 0;     // the store held them already
    int unreadable = 0;  // not a run's record: left in the outbox
    int waiting = 0;     // still in the outbox afterwards
    StoreProblem problem;
};

// Sends every record waiting in `outbox` to `store`; a record the store holds
// (now or before) leaves the outbox.
SyncReport SendWaitingRuns(ResultsStore& store, const Outbox& outbox);

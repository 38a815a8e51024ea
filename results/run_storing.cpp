#include "results/run_storing.h"

#include "records/run_words.h"

namespace {

Outbox OutboxOf(const BenchResults& bench) {
    return bench.outboxFolder.isEmpty() ? Outbox() : Outbox(bench.outboxFolder);
}

void SetIfAbsent(QJsonObject& document, const char* key, const QString& value) {
    if (!document.contains(QLatin1String(key))) document.insert(QLatin1String(key), value);
}

}  // namespace

std::vector<Note> StoringNotes(const RunStoring& storing) {
    switch (storing.kind) {
        case RunStoring::Kind::kNotAsked:
        case RunStoring::Kind::kStored:
        case RunStoring::Kind::kAlreadyStored:
            return {};
        case RunStoring::Kind::kKept:
            return {
                {.kind = NoteKind::kResultsKept},
                {.kind = NoteKind::kResultsProblem, .where = StoreProblemLine(storing.problem)}};
        case RunStoring::Kind::kLost:
            return {{.kind = NoteKind::kResultsProblem, .where = StoreProblemLine(storing.problem)},
                    {.kind = NoteKind::kResultsNotKept, .where = storing.keepError}};
    }
    return {};
}

QStringList RunStoringNotes(const RunStoring& storing) {
    QStringList lines;
    for (const Note& note : StoringNotes(storing)) lines << NoteWords(note);
    return lines;
}

QJsonObject DocumentToStore(const QJsonObject& document, const BenchResults& bench) {
    QJsonObject complete = document;
    SetIfAbsent(complete, "station", bench.station);
    SetIfAbsent(complete, "host", bench.host);
    SetIfAbsent(complete, "programVersion", bench.programVersion);
    return complete;
}

RunStoring StoreFinishedRun(const BenchResults& bench, const QJsonObject& document,
                            const QString& folder) {
    RunStoring storing;
    if (bench.location.kind == ResultsLocation::Kind::kNone) return storing;
    // Stored straight from the run's folder, its cycles and captures read as
    // they are stored.
    const RunDocumentRead read = ReadRunDocument(DocumentToStore(document, bench), folder);
    const Outbox outbox = OutboxOf(bench);
    if (read.run) {
        ResultsStore store(bench.location);
        if (store.IsOpen()) {
            storing.sentFromOutbox = SendWaitingRuns(store, outbox).sent;
            switch (store.Store(*read.run)) {
                case ResultsStore::Stored::kNew:
                    storing.kind = RunStoring::Kind::kStored;
                    return storing;
                case ResultsStore::Stored::kAlready:
                    storing.kind = RunStoring::Kind::kAlreadyStored;
                    return storing;
                case ResultsStore::Stored::kFailed:
                    break;
            }
        }
        storing.problem = store.Problem();
    } else {
        storing.problem =
            StoreProblem{StoreProblem::Kind::kFailed, bench.location.shown, read.error, 0};
    }
    const QString runId = read.run ? read.run->runId : document["runId"].toString();
    storing.kind = outbox.Keep(runId, DocumentToStore(document, bench), folder, &storing.keepError)
                       ? RunStoring::Kind::kKept
                       : RunStoring::Kind::kLost;
    return storing;
}

SyncReport SendWaitingRuns(ResultsStore& store, const Outbox& outbox) {
    SyncReport report;
    for (const QString& path : outbox.Waiting()) {
        const RunDocumentRead read = ReadRunDocumentFile(path);
        if (!read.run) {
            ++report.unreadable;
            continue;
        }
        const ResultsStore::Stored stored = store.Store(*read.run);
        if (stored == ResultsStore::Stored::kFailed) break;  // the rest wait with it
        ++(stored == ResultsStore::Stored::kNew ? report.sent : report.already);
        // Stored: a record left behind by a failed removal is sent again and
        // found stored, which changes nothing.
        (void)outbox.Remove(path);
    }
    report.problem = store.Problem();
    report.waiting = static_cast<int>(outbox.Waiting().size());
    return report;
}

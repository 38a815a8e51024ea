// Each counted cycle and each checked capture as one line of JSON in a file
// beside the run's record (cycles.jsonl, captures.jsonl), appended and
// handed to the system as it comes: a run cut short (a crash, a kill, a
// power loss) keeps every cycle and capture it finished, each line whole.
// What reads them (the run's page, JUnit, the results store) streams them
// line by line.
#pragma once

#include <QFile>
#include <QJsonObject>
#include <QString>
#include <functional>

#include "records/run_record.h"

// The files' names in the run's folder.
QString CycleLinesFileName();
QString CaptureLinesFileName();

// One cycle as the cycles file tells it, its start counted from the run's
// first cycle, with the troubles found in it by then.
QJsonObject CycleJson(const RunRecord& record, const CycleRecord& cycle);
// One capture as the captures file tells it.
QJsonObject CaptureJson(const CaptureRecord& capture);

class RunLines {
public:
    // Creates both files in `folder`; false when either cannot be written,
    // and then nothing is appended to it.
    bool Open(const QString& folder);
    // Appends one line each and hands it to the system at once.
    bool AppendCycle(const RunRecord& record, const CycleRecord& cycle);
    bool AppendCapture(const CaptureRecord& capture);

private:
    static bool Append(QFile& file, const QJsonObject& line);

    QFile m_cycles;
    QFile m_captures;
};

// Reads the JSON Lines file `name` in `folder` one line at a time, handing
// each whole object to `each` (which may stop the reading by returning
// false); a line cut short by a crash ends what was written. False when the
// file cannot be read.
bool ReadLines(const QString& folder, const QString& name,
               const std::function<bool(const QJsonObject&)>& each);

// Each counted cycle as one line of JSON in a file beside the run's record,
// appended and flushed as the cycle is counted: a run cut short (a crash, a
// kill, a power loss) keeps every cycle it finished, each line whole.
#pragma once

#include <QFile>
#include <QJsonObject>
#include <QString>

#include "records/run_record.h"

// The cycles file's name in the run's folder.
QString CycleLinesFileName();

// One cycle as run.json's "cycles" and the cycles file tell it, its start
// counted from the run's first cycle.
QJsonObject CycleJson(const RunRecord& record, const CycleRecord& cycle);

class CycleLines {
public:
    // Creates the file in `folder`; false when it cannot be written, and
    // then Append writes nothing.
    bool Open(const QString& folder);
    // Appends `cycle` as one line and hands it to the system at once.
    bool Append(const RunRecord& record, const CycleRecord& cycle);
    void Close() { m_file.close(); }

private:
    QFile m_file;
};

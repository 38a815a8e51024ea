#include "records/cycle_lines.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include "records/run_words.h"

QString CycleLinesFileName() {
    return QStringLiteral("cycles.jsonl");
}

QJsonObject CycleJson(const RunRecord& record, const CycleRecord& cycle) {
    const std::uint64_t firstStart =
        record.cycles.empty() ? 0 : record.cycles.front().timing.startMs;
    QJsonObject phases;
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
        if (const auto ms = cycle.timing.PhaseMs(PhaseAt(p))) phases[PhaseName(PhaseAt(p))] = *ms;
    }
    const QString trouble = CycleTroubleLine(record, cycle.number);
    return QJsonObject{
        {"cycle", cycle.number},
        {"durationMs", cycle.durationMs},
        {"startMs", static_cast<qint64>(cycle.timing.startMs - firstStart)},
        {"phases", phases},
        {"outcome", trouble.isEmpty() ? QStringLiteral("passed") : QStringLiteral("failed")},
        {"trouble", trouble},
    };
}

bool CycleLines::Open(const QString& folder) {
    m_file.setFileName(QDir(folder).filePath(CycleLinesFileName()));
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

bool CycleLines::Append(const RunRecord& record, const CycleRecord& cycle) {
    if (!m_file.isOpen()) return false;
    // One write a line: a kill between two writes leaves only whole lines.
    const QByteArray line =
        QJsonDocument(CycleJson(record, cycle)).toJson(QJsonDocument::Compact) + '\n';
    return m_file.write(line) == line.size();
}

// A run's record document as the program writes it (run.json), made up for
// the tests and benchmarks of the results database: a given number of cycles
// with their open and first-frame phases, one capture a cycle.
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

struct MadeRun {
    explicit MadeRun(QString id) : runId(std::move(id)) {}

    QString runId;
    QString test = QStringLiteral("openclose");
    QString cameraModel = QStringLiteral("Bench Cam A");
    QString cameraId = QStringLiteral("bench-cam-a");
    QDateTime started = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC);
    int cycles = 3;
    int openMs = 400;  // each cycle's open phase, plus its number modulo 7
    bool failed = false;
};

inline QJsonObject MadeRunDocument(const MadeRun& made) {
    QJsonArray cycles;
    QJsonArray captures;
    for (int c = 1; c <= made.cycles; ++c) {
        const int open = made.openMs + c % 7;
        cycles.append(QJsonObject{
            {"cycle", c},
            {"durationMs", open + 120},
            {"startMs", (c - 1) * 1000},
            {"phases", QJsonObject{{"open", open}, {"first frame", 80}, {"capture", 40}}},
            {"outcome", "passed"},
            {"trouble", ""}});
        captures.append(QJsonObject{
            {"cycle", c},
            {"file", QString("%1_640x480.jpg").arg(c)},
            {"saved", true},
            {"sizeAsked", QJsonObject{{"width", 640}, {"height", 480}}},
            {"sizeSaved", QJsonObject{{"width", 640}, {"height", 480}}},
            {"frameNumber", c * 10},
            {"frameTimeUs", c * 100000},
            {"checks", QJsonObject{{"size", true}, {"repeat", true}, {"complete", true}}},
            {"verdict", "passed"}});
    }
    const int p95 = made.openMs + 6;
    return QJsonObject{
        {"runId", made.runId},
        {"test", made.test},
        {"camera", QJsonObject{{"name", made.cameraModel}, {"id", made.cameraId}}},
        {"options", QJsonObject{{"times", made.cycles}}},
        {"started", made.started.toString(Qt::ISODateWithMs)},
        {"ended", made.started.addSecs(made.cycles).toString(Qt::ISODateWithMs)},
        {"durationMs", made.cycles * 1000},
        {"cyclesAsked", made.cycles},
        {"cyclesDone", made.cycles},
        {"outcome", made.failed ? "failed" : "passed"},
        {"ending", made.failed ? "black frame in cycle 1" : "completed"},
        {"phases", QJsonArray{QJsonObject{{"phase", "open"},
                                          {"cycles", made.cycles},
                                          {"medianMs", made.openMs + 3},
                                          {"p95Ms", p95},
                                          {"maxMs", p95}}}},
        {"failures", made.failed ? QJsonArray{"black frame in cycle 1"} : QJsonArray{}},
        {"notes", QJsonArray{}},
        {"cycles", cycles},
        {"captures", captures},
        {"stream", QJsonObject{{"stalls", 0}, {"longestStallS", 0}, {"frameRate", 29.5}}},
        {"testVariables", QJsonArray{}},
    };
}

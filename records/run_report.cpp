#include "records/run_report.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamWriter>
#include <cerrno>
#include <cstring>

#include "capture/replacing_file.h"
#include "platform/program_version.h"
#include "records/run_html.h"
#include "records/stream_json.h"

namespace {

// Local time with its offset from UTC, so the stamp means one moment anywhere.
QString Timestamp(const QDateTime& time) {
    return time.isValid() ? time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODateWithMs)
                          : QString();
}

double Seconds(qint64 ms) {
    return static_cast<double>(ms) / 1000.0;
}

qint64 RunMs(const RunRecord& record) {
    return record.started.isValid() && record.ended.isValid() ? record.started.msecsTo(record.ended)
                                                              : 0;
}

QJsonValue OptionalNumber(const std::optional<int>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonObject CyclePhases(const CycleTiming& timing) {
    QJsonObject phases;
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
        if (const auto ms = timing.PhaseMs(PhaseAt(p))) phases[PhaseName(PhaseAt(p))] = *ms;
    }
    return phases;
}

QJsonArray PhaseSummaries(const RunRecord& record) {
    QJsonArray phases;
    for (const PhaseSummary& p : record.Phases()) {
        phases.append(QJsonObject{{"phase", PhaseName(p.phase)},
                                  {"cycles", p.cycles},
                                  {"medianMs", p.medianMs},
                                  {"p95Ms", p.p95Ms},
                                  {"maxMs", p.maxMs}});
    }
    return phases;
}

QJsonObject SizeObject(const FrameSize& size) {
    return QJsonObject{{"width", static_cast<int>(size.width)},
                       {"height", static_cast<int>(size.height)}};
}

QJsonArray CaptureArray(const std::vector<CaptureRecord>& captures) {
    QJsonArray array;
    for (const CaptureRecord& capture : captures) {
        const bool passed = !capture.wrongSize && !capture.repeated && !capture.incomplete;
        array.append(QJsonObject{
            {"cycle", capture.cycle},
            {"file", QString::fromStdString(capture.file)},
            {"saved", capture.saved},
            {"sizeAsked", SizeObject(capture.asked)},
            {"sizeSaved", SizeObject(capture.made)},
            {"frameNumber", static_cast<qint64>(capture.frameNumber)},
            {"frameTimeUs", static_cast<qint64>(capture.timestampUs)},
            {"checks", QJsonObject{{"size", !capture.wrongSize},
                                   {"repeat", !capture.repeated},
                                   {"complete", !capture.incomplete}}},
            {"verdict", passed ? QStringLiteral("passed") : QStringLiteral("failed")},
        });
    }
    return array;
}

}  // namespace

QByteArray JsonReport(const RunRecord& record) {
    QJsonArray cycles;
    const std::uint64_t firstStart =
        record.cycles.empty() ? 0 : record.cycles.front().timing.startMs;
    for (const CycleRecord& cycle : record.cycles) {
        cycles.append(QJsonObject{
            {"cycle", cycle.number},
            {"durationMs", cycle.durationMs},
            {"startMs", static_cast<qint64>(cycle.timing.startMs - firstStart)},
            {"phases", CyclePhases(cycle.timing)},
            {"outcome",
             cycle.trouble.isEmpty() ? QStringLiteral("passed") : QStringLiteral("failed")},
            {"trouble", cycle.trouble},
        });
    }
    const RecordedOptions& options = record.options;
    QJsonObject report{
        {"program", QJsonObject{{"name", "quorvane"}, {"version", kProgramVersion}}},
        {"test", options.test},
        {"camera", QJsonObject{{"name", record.cameraName}, {"id", record.cameraId}}},
        {"options", QJsonObject{{"times", OptionalNumber(options.times)},
                                {"interval", OptionalNumber(options.interval)},
                                {"camera", options.camera},
                                {"report", options.reportPath},
                                {"output", options.outputDir}}},
        {"started", Timestamp(record.started)},
        {"ended", Timestamp(record.ended)},
        {"durationMs", RunMs(record)},
        {"cyclesAsked", record.cyclesAsked},
        {"cyclesDone", record.CyclesDone()},
        {"outcome", record.Outcome()},
        {"ending", record.Ending()},
        {"phases", PhaseSummaries(record)},
        {"exitStatus", record.ExitStatus()},
        {"failures", QJsonArray::fromStringList(record.Failures())},
        {"completion", QJsonObject{{"text", record.completionText},
                                   {"extraLines", QJsonArray::fromStringList(record.extraLines)}}},
        {"folder", record.folder},
        {"files", QJsonArray::fromStringList(record.files)},
        {"cycles", cycles},
    };
    report.insert("notes", QJsonArray::fromStringList(record.notes));
    report.insert("captures", CaptureArray(record.captures));
    QJsonObject stream = StreamJson(record.stream);
    stream.insert("stalls", record.stalls);
    stream.insert("longestStallS", record.longestStallSeconds);
    stream.insert("frameRate", record.frameRate);
    report.insert("stream", stream);
    report.insert("testVariables", QJsonArray::fromStringList(record.testVariables));
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QByteArray JUnitReport(const RunRecord& record) {
    const QString suite = QStringLiteral("quorvane.") + record.options.test;
    const int asked = std::max(record.cyclesAsked, record.CyclesDone());
    int failures = record.extraLines.isEmpty() && record.problems.isEmpty() ? 0 : 1;
    for (const CycleRecord& cycle : record.cycles) failures += cycle.trouble.isEmpty() ? 0 : 1;
    // The cycles that never ran are one skipped case, however many were asked;
    // a run that could test nothing skips every cycle it ran.
    const int notRun = asked - record.CyclesDone();
    const int cases = record.CyclesDone() + (notRun > 0 ? 1 : 0) + 1;
    const int skipped = (notRun > 0 ? 1 : 0) + (record.nothingTested ? record.CyclesDone() : 0);

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement("testsuites");
    w.writeAttribute("name", "quorvane");
    w.writeAttribute("tests", QString::number(cases));
    w.writeAttribute("failures", QString::number(failures));
    w.writeAttribute("skipped", QString::number(skipped));
    w.writeAttribute("time", QString::number(Seconds(RunMs(record)), 'f', 3));
    w.writeStartElement("testsuite");
    w.writeAttribute("name", suite);
    w.writeAttribute("tests", QString::number(cases));
    w.writeAttribute("failures", QString::number(failures));
    w.writeAttribute("errors", "0");
    w.writeAttribute("skipped", QString::number(skipped));
    w.writeAttribute("time", QString::number(Seconds(RunMs(record)), 'f', 3));
    w.writeAttribute("timestamp", Timestamp(record.started));

    w.writeStartElement("properties");
    const auto property = [&w](const QString& name, const QString& value) {
        w.writeStartElement("property");
        w.writeAttribute("name", name);
        w.writeAttribute("value", value);
        w.writeEndElement();
    };
    property("program.version", QLatin1String(kProgramVersion));
    property("camera.name", record.cameraName);
    property("camera.id", record.cameraId);
    if (record.options.times) property("times", QString::number(*record.options.times));
    if (record.options.interval) property("interval", QString::number(*record.options.interval));
    property("cyclesAsked", QString::number(record.cyclesAsked));
    property("cyclesDone", QString::number(record.CyclesDone()));
    property("outcome", record.Outcome());
    if (!record.testVariables.isEmpty()) property("testVariables", record.testVariables.join(' '));
    property("folder", record.folder);
    property("files", QString::number(record.files.size()));
    w.writeEndElement();

    for (const CycleRecord& cycle : record.cycles) {
        w.writeStartElement("testcase");
        w.writeAttribute("classname", suite);
        w.writeAttribute("name", QString("cycle %1").arg(cycle.number));
        w.writeAttribute("time", QString::number(Seconds(cycle.durationMs), 'f', 3));
        if (!cycle.trouble.isEmpty()) {
            w.writeStartElement("failure");
            w.writeAttribute("message", cycle.trouble);
            w.writeEndElement();
        } else if (record.nothingTested) {
            w.writeStartElement("skipped");
            w.writeAttribute("message", record.notes.value(0, QStringLiteral("not tested")));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (notRun > 0) {
        const int first = record.CyclesDone() + 1;
        w.writeStartElement("testcase");
        w.writeAttribute("classname", suite);
        w.writeAttribute("name", first == asked ? QString("cycle %1").arg(first)
                                                : QString("cycles %1 to %2").arg(first).arg(asked));
        w.writeAttribute("time", "0");
        w.writeStartElement("skipped");
        w.writeAttribute("message", record.stoppedBy.isEmpty()
                                        ? QStringLiteral("the run ended before these cycles")
                                        : QString("stopped by %1").arg(record.stoppedBy));
        w.writeEndElement();
        w.writeEndElement();
    }

    w.writeStartElement("testcase");
    w.writeAttribute("classname", suite);
    w.writeAttribute("name", "completion");
    w.writeAttribute("time", "0");
    const QStringList troubles = record.problems + record.extraLines;
    if (!troubles.isEmpty()) {
        w.writeStartElement("failure");
        w.writeAttribute("message", troubles.first());
        w.writeCharacters(troubles.join('\n'));
        w.writeEndElement();
    }
    w.writeTextElement("system-out", (QStringList{record.completionText} + record.notes +
                                      QStringList{record.folder})
                                             .join('\n') +
                                         '\n' + record.files.join('\n'));
    w.writeEndElement();

    w.writeEndElement();  // testsuite
    w.writeEndElement();  // testsuites
    w.writeEndDocument();
    return xml;
}

bool WriteRunReport(const RunRecord& record, const QString& path, QString* error) {
    QByteArray bytes;
    if (path.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
        bytes = JUnitReport(record);
    } else if (path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive)) {
        bytes = HtmlReport(record, QFileInfo(path).absolutePath());
    } else {
        bytes = JsonReport(record);
    }
    ReplacingFile file(path.toStdString());
    if (file.IsOpen() && file.Write(bytes.constData(), static_cast<std::size_t>(bytes.size())) &&
        file.Commit()) {
        return true;
    }
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

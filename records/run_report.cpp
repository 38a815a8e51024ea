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
#include "records/cycle_lines.h"
#include "records/run_html.h"
#include "records/run_words.h"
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

QJsonValue OptionalNumber(const std::optional<int>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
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
        array.append(QJsonObject{
            {"cycle", capture.cycle},
            {"file", QString::fromStdString(capture.file)},
            {"saved", capture.saved},
            {"sizeAsked", SizeObject(capture.asked)},
            {"sizeDelivered", SizeObject(capture.made)},
            {"frameNumber", static_cast<qint64>(capture.frameNumber)},
            {"frameTimeUs", static_cast<qint64>(capture.timestampUs)},
            {"checks", QJsonObject{{"black", !capture.black},
                                   {"size", !capture.wrongSize},
                                   {"repeat", !capture.repeated},
                                   {"complete", !capture.incomplete}}},
            {"verdict", capture.Passed() ? QStringLiteral("passed") : QStringLiteral("failed")},
        });
    }
    return array;
}

QJsonArray TroubleArray(const std::vector<Trouble>& troubles) {
    QJsonArray array;
    for (const Trouble& trouble : troubles) {
        QJsonObject object{{"line", FailureLine(trouble)}};
        if (trouble.cycle > 0) object["cycle"] = trouble.cycle;
        if (!trouble.capture.isEmpty()) object["capture"] = trouble.capture;
        array.append(object);
    }
    return array;
}

QJsonValue OptionalDouble(const std::optional<double>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonArray MeasurementArray(const std::vector<Measurement>& measurements) {
    QJsonArray array;
    for (const Measurement& m : measurements) {
        array.append(QJsonObject{{"measure", m.measure},
                                 {"value", m.value},
                                 {"unit", m.unit},
                                 {"min", OptionalDouble(m.min)},
                                 {"max", OptionalDouble(m.max)},
                                 {"marginal", OptionalDouble(m.marginal)},
                                 {"outcome", m.outcome}});
    }
    return array;
}

// The record's figures of the run as a whole, one block each.
QJsonObject Figures(const RunRecord& record) {
    QJsonObject stream = StreamJson(record.stream);
    stream.insert("stalls", record.stalls);
    stream.insert("longestStallS", record.longestStallSeconds);
    stream.insert("frameRate", record.frameRate);
    return QJsonObject{{"stream", stream}};
}

}  // namespace

QByteArray JsonReport(const RunRecord& record) {
    QJsonArray cycles;
    for (const CycleRecord& cycle : record.cycles) cycles.append(CycleJson(record, cycle));
    const RecordedOptions& options = record.options;
    QJsonObject report{
        {"runId", record.runId},
        {"program", QJsonObject{{"name", "quorvane"}, {"version", kProgramVersion}}},
        {"test", options.test},
        {"camera", QJsonObject{{"name", record.cameraName}, {"id", record.cameraId}}},
        {"options", QJsonObject{{"times", OptionalNumber(options.times)},
                                {"interval", OptionalNumber(options.interval)},
                                {"camera", options.camera},
                                {"report", options.reportPath},
                                {"output", options.outputDir},
                                {"dropCommand", options.dropCommand}}},
        {"started", Timestamp(record.started)},
        {"ended", Timestamp(record.ended)},
        {"durationMs", record.DurationMs()},
        {"realDurationMs", record.realDurationMs},
        {"cyclesAsked", record.cyclesAsked},
        {"cyclesDone", record.CyclesDone()},
        {"outcome", OutcomeWord(record.Outcome())},
        {"ending", EndingWords(record)},
        {"phases", PhaseSummaries(record)},
        {"exitStatus", record.ExitStatus()},
        {"failures", QJsonArray::fromStringList(FailureLines(record))},
        {"troubles", TroubleArray(record.troubles)},
        {"completion",
         QJsonObject{{"text", record.completionText},
                     {"extraLines", QJsonArray::fromStringList(BoxTroubleLines(record))}}},
        {"folder", record.folder},
        {"files", QJsonArray::fromStringList(record.Files())},
        {"cycles", cycles},
    };
    if (!record.cyclesFile.isEmpty()) report.insert("cyclesFile", record.cyclesFile);
    report.insert("notes", QJsonArray::fromStringList(NoteLines(record)));
    report.insert("captures", CaptureArray(record.captures));
    const QJsonObject figures = Figures(record);
    for (auto it = figures.begin(); it != figures.end(); ++it) report.insert(it.key(), it.value());
    QStringList variables;
    for (const Note& note : record.notes) {
        if (note.kind == NoteKind::kTestVariables) variables += note.names;
    }
    report.insert("testVariables", QJsonArray::fromStringList(variables));
    report.insert("measurements", MeasurementArray(record.measurements));
    return QJsonDocument(report).toJson(QJsonDocument::Indented);
}

QByteArray JUnitReport(const RunRecord& record) {
    const QString suite = QStringLiteral("quorvane.") + record.options.test;
    const int done = record.CyclesDone();
    const int asked = std::max(record.cyclesAsked, done);
    const bool nothingTested = record.Outcome() == RunOutcome::kNotTested;
    const bool stopped = record.Outcome() == RunOutcome::kStopped;
    // The run's own troubles fail the completion case; a cycle's fail its case.
    QStringList runTroubles;
    int failures = 0;
    for (const Trouble& trouble : record.troubles) {
        if (trouble.cycle <= 0 || trouble.cycle > done) runTroubles << FailureLine(trouble);
    }
    for (int number = 1; number <= done; ++number) failures += record.CycleFailed(number) ? 1 : 0;
    failures += runTroubles.isEmpty() ? 0 : 1;
    // A stopped run, or one that could test nothing, exits non-zero without
    // a failure: its completion case is an error, so no CI server shows it green.
    const bool error = stopped || nothingTested;
    const int errors = error ? 1 : 0;
    // The cycles that never ran are one skipped case, however many were asked;
    // a run that could test nothing skips every cycle it ran.
    const int notRun = asked - done;
    const int cases = done + (notRun > 0 ? 1 : 0) + 1;
    const int skipped = (notRun > 0 ? 1 : 0) + (nothingTested ? done : 0);
    const QString time = QString::number(Seconds(record.DurationMs()), 'f', 3);

    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement("testsuites");
    w.writeAttribute("name", "quorvane");
    w.writeAttribute("tests", QString::number(cases));
    w.writeAttribute("failures", QString::number(failures));
    w.writeAttribute("errors", QString::number(errors));
    w.writeAttribute("skipped", QString::number(skipped));
    w.writeAttribute("time", time);
    w.writeStartElement("testsuite");
    w.writeAttribute("name", suite);
    w.writeAttribute("tests", QString::number(cases));
    w.writeAttribute("failures", QString::number(failures));
    w.writeAttribute("errors", QString::number(errors));
    w.writeAttribute("skipped", QString::number(skipped));
    w.writeAttribute("time", time);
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
    property("cyclesDone", QString::number(done));
    property("outcome", OutcomeWord(record.Outcome()));
    property("ending", EndingWords(record));
    for (const Note& note : record.notes) {
        if (note.kind == NoteKind::kTestVariables) property("testVariables", note.names.join(' '));
    }
    property("folder", record.folder);
    property("files", QString::number(record.Files().size()));
    w.writeEndElement();

    for (const CycleRecord& cycle : record.cycles) {
        w.writeStartElement("testcase");
        w.writeAttribute("classname", suite);
        w.writeAttribute("name", QString("cycle %1").arg(cycle.number));
        w.writeAttribute("time", QString::number(Seconds(cycle.durationMs), 'f', 3));
        QStringList troubles;
        for (const Trouble& trouble : record.troubles) {
            if (trouble.cycle == cycle.number) troubles << FailureLine(trouble);
        }
        if (!troubles.isEmpty()) {
            w.writeStartElement("failure");
            w.writeAttribute("message", troubles.first());
            w.writeCharacters(troubles.join('\n'));
            w.writeEndElement();
        } else if (nothingTested) {
            w.writeStartElement("skipped");
            w.writeAttribute("message", EndingWords(record));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    if (notRun > 0) {
        const int first = done + 1;
        w.writeStartElement("testcase");
        w.writeAttribute("classname", suite);
        w.writeAttribute("name", first == asked ? QString("cycle %1").arg(first)
                                                : QString("cycles %1 to %2").arg(first).arg(asked));
        w.writeAttribute("time", "0");
        w.writeStartElement("skipped");
        w.writeAttribute("message", EndingWords(record));
        w.writeEndElement();
        w.writeEndElement();
    }

    w.writeStartElement("testcase");
    w.writeAttribute("classname", suite);
    w.writeAttribute("name", "completion");
    w.writeAttribute("time", "0");
    if (error) {
        w.writeStartElement("error");
        w.writeAttribute("message", EndingWords(record));
        w.writeEndElement();
    }
    if (!runTroubles.isEmpty()) {
        w.writeStartElement("failure");
        w.writeAttribute("message", runTroubles.first());
        w.writeCharacters(runTroubles.join('\n'));
        w.writeEndElement();
    }
    w.writeTextElement("system-out",
                       (QStringList{BoxText(record), record.folder} + record.Files()).join('\n'));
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

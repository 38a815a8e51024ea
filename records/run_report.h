// The report of a run for scripts and CI systems: JSON (with each cycle's
// phase timings and each phase's median, 95th percentile and maximum), JUnit
// XML with one test case per cycle, or the HTML page. Written whole or not at all.
#pragma once

#include <QByteArray>
#include <QString>

#include "records/run_record.h"

QByteArray JsonReport(const RunRecord& record);
// One test case per cycle that ran ("cycle 1", ...), one skipped case for
// all the cycles that never ran ("cycles 3 to 5"), then "completion" for the
// box's text, failing on any extra line.
QByteArray JUnitReport(const RunRecord& record);

// JUnit when the path ends in ".xml", the HTML page (run_html.h) when it ends
// in ".html", JSON otherwise. The file appears under
// its name only when complete; false (and `error` says why) when it could not
// be written, and then no partial file is left.
bool WriteRunReport(const RunRecord& record, const QString& path, QString* error);

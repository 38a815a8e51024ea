// The text of a test's completion box: the test's own sentence, then one
// line for each thing that went wrong during the run, and where the captures
// are when they could not go beside the program.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "camtests/test_run.h"
#include "records/run_record.h"

// The request that went unanswered and where; empty when none did.
QString TroubleLine(const RunTrouble& trouble);

// What went wrong in one counted cycle, in the words the box and the
// unattended runs' lines and reports share: "black frame", or the line of the
// request that went unanswered; empty when the cycle went well.
struct CycleTroubleText {
    QString text;
    TroubleSource source = TroubleSource::kCycle;
};
CycleTroubleText CycleTrouble(const CycleOutcome& outcome, const RunTrouble& trouble);

// `failedSaves` captures could not be written into `folder`; empty for none.
QString FailedSavesLine(int failedSaves, const std::string& folder);

// Where the captures went when the program's folder could not be written;
// empty when they are beside the program.
QString PerUserFolderLine(const std::string& folder);

// One line for each kind of failed check among the run's captures and for
// the live stream's stalls; none when all was well.
QStringList CaptureCheckLines(const CaptureChecks& checks);

// What a capture's failed checks say in its cycle's line of a report
// ("capture F.jpg: 640 x 480 asked, 1280 x 960 saved"); empty when none failed.
QString CaptureTroubleLine(const CaptureRecord& capture);

// The sentence, then every non-empty line, one per line.
QString CompletionText(const QString& text, const QStringList& lines);

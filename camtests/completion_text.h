// The text of a test's completion box: the test's own sentence, then one
// line for each thing that went wrong during the run.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "camtests/test_run.h"

// The request that went unanswered and where; empty when none did.
QString TroubleLine(const RunTrouble& trouble);

// `failedSaves` captures could not be written into `folder`; empty for none.
QString FailedSavesLine(int failedSaves, const std::string& folder);

// The sentence, then every non-empty line, one per line.
QString CompletionText(const QString& text, const QStringList& lines);

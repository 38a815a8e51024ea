// The record of a run as one self-contained HTML page, for a person to look
// at: the facts and outcome, a chart per phase over the cycles, the failures
// and a contact sheet. Inline styles and SVG, the thumbnails embedded as
// JPEG data: no script and nothing fetched, so it opens anywhere.
#pragma once

#include <QByteArray>
#include <QString>

#include "records/run_record.h"

// `pageFolder` is where the page will be, so that each thumbnail links to
// its capture by a relative path.
QByteArray HtmlReport(const RunRecord& record, const QString& pageFolder);

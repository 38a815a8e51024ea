// The history page of the stored runs: one self-contained HTML file (no
// script, nothing fetched) with the yield per test per day, one row per
// camera, a trend chart per measure with its limits drawn, the failures
// ranked by kind and the stations side by side.
#pragma once

#include <QByteArray>
#include <QString>

#include "results/results_store.h"

// Empty (and `error`) when the store could not serve.
QByteArray HistoryReportHtml(ResultsStore& store, const RunFilter& filter, QString* error);

// Where this program stores the runs it makes, set once at start-up (the
// command line, the environment, the configuration) and read when a run
// ends. Until it is set, runs are stored nowhere.
#pragma once

#include <QString>

#include "results/results_location.h"

struct BenchResults {
    ResultsLocation location;  // kNone: runs are not stored
    QString station;
    QString host;
    QString programVersion;
    QString outboxFolder;  // empty: the default outbox
    QString limitsPath;    // the limits file; empty: no limits
};

void UseBenchResults(const BenchResults& results);
BenchResults CurrentBenchResults();

// What an unattended run did: the test, the camera, each counted cycle, the
// completion box and the files, and from these the verdict and exit status.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "capture/capture_checks.h"
#include "runner/run_options.h"

struct CycleRecord {
    int number = 0;         // from 1, as the page counts
    qint64 durationMs = 0;  // since the previous cycle was counted (the first: since Start)
    QString trouble;  // empty when the cycle went well: "black frame", or the unanswered request
};

struct RunRecord {
    RunOptions options;
    QString cameraName;
    QString cameraId;
    QDateTime started;
    QDateTime ended;
    int cyclesAsked = 0;  // Times, or the ROI test's number of sizes
    std::vector<CycleRecord> cycles;
    QString completionText;  // the box's first line; empty when no box came
    QStringList extraLines;  // its further lines
    QString folder;          // empty for a test that writes no files
    QStringList files;       // the folder's files, by name
    QString stoppedBy;       // the signal that stopped the run, or empty
    QStringList problems;    // what kept the run from starting or ending well
    QStringList notes;       // the box's lines that only inform (not among extraLines)
    bool nothingTested = false;  // the camera offered nothing the test could take
    std::vector<CaptureRecord> captures;  // every capture, checked as it was saved
    int stalls = 0;                        // of the live stream while the run lasted
    double longestStallSeconds = 0;
    double frameRate = 0;                  // live frames a second while the run lasted
    QStringList testVariables;             // QUORVANE_TEST_* in force, as NAME=value

    int CyclesDone() const { return static_cast<int>(cycles.size()); }
    // Every reason the run did not pass, one line each; empty when it passed.
    QStringList Failures() const;
    // "passed", "failed", "stopped" or "not tested".
    QString Outcome() const;
    // 0 passed, 3 not tested, 1 otherwise.
    int ExitStatus() const;
};

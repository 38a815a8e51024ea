// What a test run did, from the window or the command line: the test, the
// camera, each counted cycle with its phase timings, the captures, the
// completion box and the files, and from these the verdict and exit status.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/capture_checks.h"
#include "capture/capture_log.h"
#include "records/cycle_timing.h"

// What the run was given: the test by the name a command line gives it and
// the numbers typed; for a run from the command line, also its camera,
// report and output folder as given (empty otherwise).
struct RecordedOptions {
    QString test;
    std::optional<int> times;
    std::optional<int> interval;
    QString camera;
    QString reportPath;
    QString outputDir;
};

// Where a cycle's trouble comes from, which says where else it is told.
enum class TroubleSource : std::uint8_t {
    kCycle,    // the cycle's own few words ("black frame")
    kBoxLine,  // the completion box's line for the unanswered request: it names
               // its cycle and is among the box's extra lines already
    kCapture,  // a capture's failed checks, which the record's captures list
               // with the capture itself
};

struct CycleRecord {
    int number = 0;         // from 1, as the page counts
    qint64 durationMs = 0;  // from the cycle's start to its end on the worker (program clock)
    // Empty when the cycle went well: a few words ("black frame", a capture's
    // trouble), or the completion box's own line for the unanswered request.
    QString trouble;
    CycleTiming timing;  // its start, end and phases on the program clock
    TroubleSource troubleSource = TroubleSource::kCycle;
};

// The names of the run's own records in its folder.
const QStringList& RunRecordFileNames();
// The files of a run's folder by name, but for its records; empty for no folder.
QStringList CaptureFilesIn(const QString& folder);

// One phase over a whole run: the times of the cycles that measured it.
struct PhaseSummary {
    Phase phase{};
    int cycles = 0;  // that measured it
    qint64 medianMs = 0;
    qint64 p95Ms = 0;  // nearest rank
    qint64 maxMs = 0;
};

struct RunRecord {
    RecordedOptions options;
    QString cameraName;
    QString cameraId;
    QDateTime started;
    QDateTime ended;
    int cyclesAsked = 0;  // Times, or the ROI test's number of sizes
    std::vector<CycleRecord> cycles;
    QString completionText;             // the box's first line; empty when no box came
    QStringList extraLines;             // its further lines
    QString folder;                     // empty for a test that writes no files
    QStringList files;                  // the folder's files by name, but for the run's own records
    QString stoppedBy;                  // the signal that stopped the run, or empty
    QStringList problems;               // what kept the run from starting or ending well
    std::vector<LoggedCapture> logged;  // in the order saved, for the contact sheet
    std::vector<SheetEntry> sheet;      // the contact sheet's thumbnails
    QStringList notes;                  // the box's lines that only inform (not among extraLines)
    bool nothingTested = false;         // the camera offered nothing the test could take
    std::vector<CaptureRecord> captures;  // every capture, checked as it was saved
    int stalls = 0;                       // of the live stream while the run lasted
    double longestStallSeconds = 0;
    double frameRate = 0;       // live frames a second while the run lasted
    StreamFigures stream;       // the live stream followed on the camera's numbers and time
    QStringList testVariables;  // QUORVANE_TEST_* in force, as NAME=value

    int CyclesDone() const { return static_cast<int>(cycles.size()); }
    // Every reason the run did not pass, one line each; empty when it passed.
    QStringList Failures() const;
    // "passed", "failed", "stopped" or "not tested".
    QString Outcome() const;
    // How the run came to its end, in a few words: "completed", "stopped by
    // SIGTERM", "black frame in cycle 2", "the camera was lost during the run", ...
    QString Ending() const;
    // The phases some cycle measured, in their order, with their figures.
    std::vector<PhaseSummary> Phases() const;
    // 0 passed, 3 not tested, 1 otherwise.
    int ExitStatus() const;
};

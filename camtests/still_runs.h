// What the two still tests share: the flags of a still run, one still at
// every still resolution the camera offers now, and the count of stills that
// never came.
#pragma once

#include <QStringList>

#include "camtests/test_run.h"

void StartStillRun(TestRun& run);      // stills are test stills; no black check
void EndStillRun(const TestRun& run);  // stills are manual snaps again

// Snaps one still at each still resolution in turn, each waited for on its
// own; a still that does not come is tallied and skipped. False when the page
// went away during a wait.
bool SnapEveryStill(TestCycle& cycle);

// "This camera offers no still sizes: nothing was snapped." when the run
// asked for no still at all.
QStringList NoStillSizesLines(const TestRun& run);
bool NoStillSnapped(const TestRun& run);

// "2 of 12 stills did not arrive; see <folder name>." when any did not.
QStringList MissingStillsLines(const TestRun& run);

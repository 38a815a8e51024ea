// The bitdepth test's worker, one cycle at a time: option 6 to its other
// value and back, with a pause after each switch. It asks the main dialog
// for nothing and saves nothing.
#pragma once

#include "camtests/test_run.h"

CycleOutcome BitDepthTestThread(TestCycle& cycle);

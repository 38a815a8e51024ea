#include "camtests/snap_test_thread.h"

#include "camtests/still_runs.h"
#include "capture/coordination.h"

CycleOutcome SnapTestThread(TestCycle& cycle) {
    SnapEveryStill(cycle);
    return {};
}

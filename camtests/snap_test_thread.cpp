#include "camtests/snap_test_thread.h"

#include "camtests/still_runs.h"
#include "capture/coordination.h"

CycleOutcome SnapTestThread(TestCycle& cycle) {
    g_captureIndex.store(cycle.Index(), std::memory_order_release);
    SnapEveryStill(cycle);
    return {};
}

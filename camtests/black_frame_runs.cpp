/*
 * Resets the shared black-frame flags before a run starts.
 */
#include "camtests/black_frame_runs.h"

#include "capture/coordination.h"

void StartBlackFrameRun(TestRun&) {
    g_blackCheck.store(true, std::memory_order_release);
    g_blackFrame.store(false, std::memory_order_release);
}

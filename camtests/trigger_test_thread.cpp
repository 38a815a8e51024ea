#include "camtests/trigger_test_thread.h"

#include "camera/camera_globals.h"
#include "camtests/test_handshakes.h"

CycleOutcome TriggerTestThread(TestCycle& cycle) {
    Nimbrel_Trigger(CurrentCamera(), 1);
    const int fired = cycle.Tally().triggersFired.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (!cycle.PauseUnlessStopped(static_cast<DWORD>(cycle.Run().interval))) return {};
    // The box counts the frames: after the last trigger it waits for the frames
    // still on their way, bounded by the camera's frame timing, so that a frame
    // the camera delivers late is not reported as missing.
    if (cycle.Index() + 1 == cycle.Run().count) AwaitTriggerFrames(fired, cycle.Abandon());
    return {};
}

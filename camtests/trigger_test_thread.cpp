#include "camtests/trigger_test_thread.h"

#include "camera/camera_globals.h"
#include "camtests/test_handshakes.h"
#include "capture/coordination.h"
#include "platform/clock.h"

namespace {

// The trigger's frame, when it was saved by now: the newest saved frame is its.
void TimeTriggerFrame(TestCycle& cycle, int fired, std::uint64_t triggeredMs) {
    if (g_triggerFramesSaved.load(std::memory_order_acquire) >= fired) {
        cycle.TimeAnswer(Phase::kTrigger, triggeredMs);
    }
}

}  // namespace

CycleOutcome TriggerTestThread(TestCycle& cycle) {
    // A trigger fired before the run is armed would have its frame shown, not saved.
    if (cycle.Index() == 0) {
        const WaitResult armed = AwaitTriggerArmed(cycle.Abandon());
        if (armed == WaitResult::kStopped || armed == WaitResult::kAbandoned)
            return CycleOutcome{.interrupted = true};
    }
    const std::uint64_t triggeredMs = ProgramClockMs();
    Nimbrel_Trigger(CurrentCamera(), 1);
    const int fired = cycle.Tally().triggersFired.fetch_add(1, std::memory_order_acq_rel) + 1;
    if (!cycle.PauseUnlessStopped(static_cast<DWORD>(cycle.Run().interval))) return {};
    // The box counts the frames: after the last trigger it waits for the frames
    // still on their way, bounded by the camera's frame timing, so that a frame
    // the camera delivers late is not reported as missing.
    if (cycle.Index() + 1 == cycle.Run().count) AwaitTriggerFrames(fired, cycle.Abandon());
    TimeTriggerFrame(cycle, fired, triggeredMs);
    return {};
}

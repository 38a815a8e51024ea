#include "camtests/bit_depth_test_thread.h"

#include "camera/camera_globals.h"
#include "capture/coordination.h"
#include "platform/clock.h"

namespace {
constexpr DWORD kPauseMs = 1000;

// Sets the option and waits out the pause; the first frame pulled after the
// switch, if it came within the pause, times it.
bool SwitchAndPause(TestCycle& cycle, HNimbrel camera, int value) {
    g_firstFrameWanted.store(true, std::memory_order_release);
    const std::uint64_t switchedMs = ProgramClockMs();
    Nimbrel_put_Option(camera, NIMBREL_OPTION_BITDEPTH, value);
    const bool paused = cycle.Pause(kPauseMs);
    if (!g_firstFrameWanted.exchange(false, std::memory_order_acq_rel)) {
        cycle.Timing().Add(Phase::kSwitch, switchedMs,
                           g_firstFrameMs.load(std::memory_order_acquire));
    }
    return paused;
}

}  // namespace

CycleOutcome BitDepthTestThread(TestCycle& cycle) {
    const HNimbrel camera = CurrentCamera();
    int value = 0;  // stays 0 when the library writes nothing
    Nimbrel_get_Option(camera, NIMBREL_OPTION_BITDEPTH, &value);
    value = value == 0 ? 1 : 0;
    const bool paused = SwitchAndPause(cycle, camera, value);
    // The option goes back even when the page is going away.
    value = value == 0 ? 1 : 0;
    if (paused) {
        SwitchAndPause(cycle, camera, value);
    } else {
        Nimbrel_put_Option(camera, NIMBREL_OPTION_BITDEPTH, value);
    }
    return {};
}

#include "camtests/bit_depth_test_thread.h"

#include "camera/camera_globals.h"

namespace {
constexpr DWORD kPauseMs = 1000;
}  // namespace

CycleOutcome BitDepthTestThread(TestCycle& cycle) {
    const HNimbrel camera = CurrentCamera();
    int value = 0;  // stays 0 when the library writes nothing
    Nimbrel_get_Option(camera, NIMBREL_OPTION_BITDEPTH, &value);
    value = value == 0 ? 1 : 0;
    Nimbrel_put_Option(camera, NIMBREL_OPTION_BITDEPTH, value);
    const bool paused = cycle.Pause(kPauseMs);
    // The option goes back even when the page is going away.
    value = value == 0 ? 1 : 0;
    Nimbrel_put_Option(camera, NIMBREL_OPTION_BITDEPTH, value);
    if (paused) cycle.Pause(kPauseMs);
    return {};
}

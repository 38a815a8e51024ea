#include "camtests/snap_res_test_thread.h"

#include "camtests/still_runs.h"
#include "capture/coordination.h"
#include "platform/clock.h"

CycleOutcome SnapResTestThread(TestCycle& cycle) {
    const int resolutions = LiveResolutionCount(cycle.Abandon());
    for (int j = 0; j < resolutions; ++j) {
        const auto index = static_cast<unsigned>(j);
        const std::uint64_t switchAsked = ProgramClockMs();
        const WaitResult switched =
            RequestLiveResolution(cycle.MainDialog(), index, cycle.Abandon());
        if (switched == WaitResult::kAbandoned) return {};
        if (switched != WaitResult::kDone) return cycle.Missed(Handshake::kLiveResolution, index);
        cycle.TimeAnswer(Phase::kSwitch, switchAsked);
        if (!SnapEveryStill(cycle)) return {};
    }
    return {};
}

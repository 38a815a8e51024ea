#include "capture/coordination.h"

#include "capture/active_runs.h"
#include "capture/failed_captures.h"
#include "platform/clock.h"

std::string g_outputDir;

std::atomic<int> g_captureIndex{0};
std::atomic<bool> g_captureRequest{false};
std::atomic<bool> g_blackCheck{false};
std::atomic<bool> g_blackFrame{false};
std::atomic<bool> g_toggleDone{false};
std::atomic<bool> g_resolutionDone{false};
std::atomic<bool> g_stillForTest{false};
std::atomic<bool> g_stillDone{false};
std::atomic<unsigned> g_stillIndex{0};
std::atomic<const void*> g_captureRequester{nullptr};
std::atomic<const void*> g_stillRequester{nullptr};
std::atomic<bool> g_roiTestActive{false};
std::atomic<bool> g_roiCaptureRequest{false};
std::atomic<bool> g_roiCaptureDone{false};
std::atomic<bool> g_triggerTestActive{false};
std::atomic<bool> g_triggerArmRequest{false};
std::atomic<std::uint64_t> g_liveFrames{0};

int g_roiCaptureCount = 0;
int g_snapCount = 1;

std::atomic<int> g_triggerFramesSaved{0};
std::atomic<int> g_triggerFramesAnswered{0};

std::atomic<std::uint64_t> g_answeredMs{0};

void StampAnswer() {
    g_answeredMs.store(ProgramClockMs(), std::memory_order_release);
}

void ResetCoordinationState() {
    g_outputDir.clear();
    for (auto* flag : {&g_captureRequest, &g_blackCheck, &g_blackFrame, &g_toggleDone,
                       &g_resolutionDone, &g_stillForTest, &g_stillDone, &g_roiTestActive,
                       &g_roiCaptureRequest, &g_roiCaptureDone, &g_triggerTestActive}) {
        flag->store(false, std::memory_order_release);
    }
    g_captureIndex.store(0, std::memory_order_release);
    g_stillIndex.store(0, std::memory_order_release);
    g_captureRequester.store(nullptr, std::memory_order_release);
    g_stillRequester.store(nullptr, std::memory_order_release);
    g_triggerArmRequest.store(false, std::memory_order_release);
    ResetActiveRunsForTesting();
    g_triggerFramesSaved.store(0, std::memory_order_release);
    g_answeredMs.store(0, std::memory_order_release);
    g_triggerFramesAnswered.store(0, std::memory_order_release);
    ResetFailedCapturesForTesting();
    g_roiCaptureCount = 0;
    g_snapCount = 1;
}

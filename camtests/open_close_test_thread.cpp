#include "camtests/open_close_test_thread.h"

#include "capture/coordination.h"

namespace {
constexpr DWORD kPauseMs = 500;
}  // namespace

CycleOutcome OpenCloseTestThread(TestCycle& cycle) {
    const std::atomic<bool>& abandon = cycle.Abandon();
    // An abandoned wait or pause ends the cycle at once; nobody reads its outcome.
    if (RequestToggle(cycle.MainDialog(), abandon) != WaitResult::kDone) {
        return cycle.Missed(Handshake::kToggle);
    }
    if (!cycle.Pause(kPauseMs)) return {};
    if (RequestToggle(cycle.MainDialog(), abandon) != WaitResult::kDone) {
        return cycle.Missed(Handshake::kToggle);
    }
    if (RequestCapture(cycle.Index(), abandon, &cycle.Run().checks) != WaitResult::kDone) {
        return cycle.Missed(Handshake::kCapture);
    }
    const bool black = g_blackFrame.load(std::memory_order_acquire);
    cycle.Pause(kPauseMs);
    return CycleOutcome{.blackFrame = black};
}

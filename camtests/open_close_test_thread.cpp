#include "camtests/open_close_test_thread.h"

#include "capture/coordination.h"
#include "platform/clock.h"

namespace {
constexpr DWORD kPauseMs = 500;
}  // namespace

CycleOutcome OpenCloseTestThread(TestCycle& cycle) {
    const std::atomic<bool>& abandon = cycle.Abandon();
    // An abandoned wait or pause ends the cycle at once; nobody reads its outcome.
    const std::uint64_t closeAsked = ProgramClockMs();
    if (RequestToggle(cycle.MainDialog(), abandon) != WaitResult::kDone) {
        return cycle.Missed(Handshake::kToggle);
    }
    cycle.TimeAnswer(Phase::kClose, closeAsked);
    if (!cycle.Pause(kPauseMs)) return {};
    // The camera is closed: the next frame pulled is the first of the new session.
    g_firstFrameWanted.store(true, std::memory_order_release);
    const std::uint64_t openAsked = ProgramClockMs();
    if (RequestToggle(cycle.MainDialog(), abandon) != WaitResult::kDone) {
        return cycle.Missed(Handshake::kToggle);
    }
    cycle.TimeAnswer(Phase::kOpen, openAsked);
    const std::uint64_t openedMs = g_answeredMs.load(std::memory_order_acquire);
    const std::uint64_t captureAsked = ProgramClockMs();
    if (RequestCapture(cycle.Index(), abandon, &cycle.Run().checks) != WaitResult::kDone) {
        return cycle.Missed(Handshake::kCapture);
    }
    cycle.TimeAnswer(Phase::kCapture, captureAsked);
    // The capture was saved from a frame, so the first frame has come.
    if (!g_firstFrameWanted.load(std::memory_order_acquire)) {
        cycle.Timing().Add(Phase::kFirstFrame, openedMs,
                           g_firstFrameMs.load(std::memory_order_acquire));
    }
    const bool black = g_blackFrame.load(std::memory_order_acquire);
    cycle.Pause(kPauseMs);
    return CycleOutcome{.blackFrame = black};
}

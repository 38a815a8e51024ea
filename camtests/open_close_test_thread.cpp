#include "camtests/open_close_test_thread.h"

#include "camtests/test_handshakes.h"
#include "camtests/test_page.h"
#include "capture/coordination.h"
#include "platform/clock.h"

namespace {

constexpr DWORD kPauseMs = 500;

// One cycle; returns the request that went unanswered, which cuts the cycle
// short.
Handshake OpenCloseCycle(int cycle, HWND mainDialog, const std::atomic<bool>& abandon) {
    // An abandoned wait or pause ends the cycle at once; the caller sees why.
    if (RequestToggle(mainDialog, abandon) != WaitResult::kDone) return Handshake::kToggle;
    if (!SleepUnlessAbandoned(kPauseMs, abandon)) return Handshake::kNone;
    if (RequestToggle(mainDialog, abandon) != WaitResult::kDone) return Handshake::kToggle;
    if (RequestCapture(cycle, abandon) != WaitResult::kDone) return Handshake::kCapture;
    SleepUnlessAbandoned(kPauseMs, abandon);
    return Handshake::kNone;
}

}  // namespace

unsigned OpenCloseTestThread(CTestPage& page) {
    const TestRun& run = page.Run();
    for (int i = 0; i < run.count; ++i) {
        if (!page.IsRunning()) return 0;
        const Handshake missed = OpenCloseCycle(i, run.mainDialog, page.AbandonFlag());
        if (page.IsAbandoned()) return 0;  // the page is going away: nobody to report to
        page.PostProgress(missed);
        if (missed != Handshake::kNone) return 0;
        if (g_blackFrame.load(std::memory_order_acquire)) return 0;
    }
    return 0;
}

// The worker's side of the requests a test makes to the main dialog: ask,
// then poll the answering flag every 50 ms of program time (acquire) until
// it changes, the page is going away, or the time limit passes.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/wintypes.h"

enum class WaitResult {
    kDone,       // the main dialog answered
    kTimedOut,   // no answer within the limit; the request has been lowered
    kAbandoned,  // the page is being destroyed; the request has been lowered
    kStopped,    // the run was stopped while waiting; the request has been lowered
};

// Which request went unanswered in a cycle; carried in lParam of the
// progress message so that the page can say so when the run ends.
enum class Handshake : int {
    kNone = 0,
    kToggle,
    kLiveResolution,
    kCapture,
    kRoiCapture,
    kBitDepthFrame,
};

constexpr DWORD kHandshakePollMs = 50;
constexpr DWORD kHandshakeLimitMs = 10000;
constexpr int kStillPauses = 61;  // about 3 s, then the still is given up

// The limit of a wait for a frame: max(10 s, 2 x exposure + 2 s) of program
// time, so that a long exposure is not taken for a missing frame.
DWORD FrameWaitLimitMs();

// Open/Close: the main dialog does what its "Open"/"Close" button does.
WaitResult RequestToggle(HWND mainDialog, const std::atomic<bool>& abandon);

// The live stream switches to resolution `index`.
WaitResult RequestLiveResolution(HWND mainDialog, unsigned index, const std::atomic<bool>& abandon);

// The next live frame is saved as capture `index` and, when black checking
// is on, judged into g_blackFrame before the request is lowered.
// `requester` names the run the capture belongs to (its checks).
WaitResult RequestCapture(int index, const std::atomic<bool>& abandon,
                          const void* requester = nullptr);

// The ROI just set is captured: the first frame of that size is saved. Also
// ends (kStopped) as soon as g_roiTestActive is cleared.
WaitResult RequestRoiCapture(const std::atomic<bool>& abandon);

// Snaps a still at `stillIndex` of the camera open now and waits for the
// main dialog to save it; kTimedOut after kStillPauses pauses without it
// (and never before 3 s of real time, as the other waits).
WaitResult RequestStill(unsigned stillIndex, const std::atomic<bool>& abandon,
                        const void* requester = nullptr);

// Waits for the main dialog to pull a live frame made after `before` frames
// had been pulled in all (g_liveFrames): the second one pulled since, as one
// made earlier may still have been waiting to be pulled.
WaitResult AwaitLiveFrame(std::uint64_t before, const std::atomic<bool>& abandon);

// Waits until the frames answering `fired` triggers have all been handled
// (saved or failed): a camera answers a trigger only at its next frame, which
// may come after the run's last interval; they are waited for a few frame
// times plus the exposure, at least 1 s. Also ends (kStopped) as soon as
// g_triggerTestActive is cleared.
WaitResult AwaitTriggerFrames(int fired, const std::atomic<bool>& abandon);

// Waits until the main dialog has armed the trigger test: it lowers
// g_triggerArmRequest. kStopped when the run ended meanwhile
// (g_triggerTestActive down). On kTimedOut the request has been lowered.
WaitResult AwaitTriggerArmed(const std::atomic<bool>& abandon);

// Captures that could not be saved, or whose frame or still did not fit its
// buffer, counted per purpose since the program started. The counts only
// grow, so that each test run reports the difference from its own Start and
// a run of one test never resets another's.
#pragma once

#include <cstddef>

enum class CapturePurpose {
    kTestCapture,   // a live frame a test asked for (open/close, resolution)
    kRoiCapture,    // the first frame of a new region of interest
    kTestStill,     // a still a test snapped
    kTriggerFrame,  // a frame made while the trigger test runs
};
constexpr std::size_t kCapturePurposeCount = 4;

// Adds one failure; any thread (the frame handlers run on the user-interface thread).
void CountFailedCapture(CapturePurpose purpose);
// Failures of that purpose so far.
int FailedCaptures(CapturePurpose purpose);

// Puts every count back to 0 (for tests, between cases).
void ResetFailedCapturesForTesting();

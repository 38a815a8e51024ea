// The test runs going on now, as the main dialog's frame handling sees them:
// whose checks a capture of each purpose goes to, and which runs watch the
// live stream for stalls. Runs register at Start and leave at their end.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "capture/capture_checks.h"
#include "capture/failed_captures.h"

// A run that saves captures of `purpose` (none: it only watches the stream).
void JoinActiveRuns(CaptureChecks* checks, std::optional<CapturePurpose> purpose);
void LeaveActiveRuns(const CaptureChecks* checks);
// The run that asked for captures of this purpose (the latest to start), or null.
CaptureChecks* ActiveRunFor(CapturePurpose purpose);

// A gap between live frames is a stall when it is longer than
// max(1 s, 3 frame times, exposure + 1 s).
std::uint64_t StallLimitMs(std::uint64_t frameMs, std::uint64_t exposureUs);

// A live frame was pulled now: every run watching hears of a stall before it.
// Gaps in trigger mode, or across a restart of the stream, are not stalls.
void WatchLiveFrame(std::uint64_t exposureUs, bool triggerMode, bool incomplete);
// The stream was (re)started or stopped: the next frame starts a new watch.
void RestartStreamWatch();

// Forgets every run and the stream's timing (for tests).
void ResetActiveRunsForTesting();

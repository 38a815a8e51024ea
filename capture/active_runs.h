// The test runs going on now, as the main dialog's frame handling sees them:
// whose checks a capture of each purpose goes to, and which runs watch the
// live stream for stalls. Runs register at Start and leave at their end.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "capture/capture_checks.h"
#include "capture/failed_captures.h"

struct ActiveRun {
    CaptureChecks* checks;
    std::optional<CapturePurpose> purpose;  // none: it saves nothing, only watches the stream
    std::string folder;                     // where its captures go
};

// A run joins at its Start, with its checks (which also name it) and its folder.
void JoinActiveRuns(CaptureChecks* checks, std::optional<CapturePurpose> purpose,
                    std::string folder);
void LeaveActiveRuns(const CaptureChecks* checks);
// The run a capture of this purpose belongs to: the one that asked for it
// (`requester`, the checks a worker named with its request) while it is
// still going on, else the latest of that purpose to start; null for none.
const ActiveRun* ActiveRunFor(CapturePurpose purpose, const void* requester = nullptr);

// A gap between live frames is a stall when it is longer than
// max(1 s, 3 frame times, exposure + 1 s).
std::uint64_t StallLimitMs(std::uint64_t frameMs, std::uint64_t exposureUs);

// A live frame was pulled now, with the camera's frame number and time: every
// run watching hears of a stall before it. The gap is the camera's own between
// frames it numbered one after the other, so that frames this program was too
// busy to pull (the camera's numbers skip them) are no stall. Gaps in trigger
// mode, or across a restart of the stream, are not stalls.
void WatchLiveFrame(std::uint64_t exposureUs, bool triggerMode, bool incomplete,
                    std::uint32_t frameNumber, std::uint64_t cameraTimeUs);
// The stream was (re)started or stopped: the next frame starts a new watch.
void RestartStreamWatch();

// The live stream's usual gap between frames in program ms, 0 while unknown;
// any thread.
std::uint64_t UsualFrameMs();

// Forgets every run and the stream's timing (for tests).
void ResetActiveRunsForTesting();

// Every fixed pause and poll of the program goes through this clock, so that
// tests can run it faster than the wall clock.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/wintypes.h"

// Pauses the calling thread for ms milliseconds of program time.
void Sleep(DWORD ms);

// Pauses like Sleep, but returns early (false) as soon as abandon becomes true.
// Returns true when the whole pause elapsed.
bool SleepUnlessAbandoned(DWORD ms, const std::atomic<bool>& abandon);

// Milliseconds of program time since an arbitrary start; monotonic.
std::uint64_t ProgramClockMs();

#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/clock_testing.h"

namespace {

std::atomic<unsigned> g_speedup{1};

using Steady = std::chrono::steady_clock;

const Steady::time_point& Origin() {
    static const Steady::time_point origin = Steady::now();
    return origin;
}

// Real time that `ms` of program time lasts at the current speed.
std::chrono::microseconds RealDuration(DWORD ms) {
    return std::chrono::microseconds(std::uint64_t{ms} * 1000 /
                                     g_speedup.load(std::memory_order_relaxed));
}

}  // namespace

void SetProgramClockSpeedup(unsigned factor) {
    g_speedup.store(std::max(1u, factor), std::memory_order_relaxed);
}

unsigned ProgramClockSpeedup() { return g_speedup.load(std::memory_order_relaxed); }

void Sleep(DWORD ms) { std::this_thread::sleep_for(RealDuration(ms)); }

bool SleepUnlessAbandoned(DWORD ms, const std::atomic<bool>& abandon) {
    const auto end = Steady::now() + RealDuration(ms);
    constexpr auto slice = std::chrono::milliseconds(5);
    while (!abandon.load(std::memory_order_acquire)) {
        const auto now = Steady::now();
        if (now >= end) return true;
        std::this_thread::sleep_for(std::min<Steady::duration>(slice, end - now));
    }
    return false;
}

std::uint64_t ProgramClockMs() {
    const auto real = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - Origin());
    return static_cast<std::uint64_t>(real.count()) * g_speedup.load(std::memory_order_relaxed) /
           1000;
}

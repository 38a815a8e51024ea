// The program clock: monotonic whatever its speed, and pauses that follow a
// change of speed and end at once when abandoned.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/clock.h"
#include "platform/clock_testing.h"

namespace {

constexpr DWORD kHourMs = 3600 * 1000;  // never waited out in a test: only a wake ends it

class ProgramClockTest : public ::testing::Test {
protected:
    void TearDown() override { SetProgramClockSpeedup(1); }
};

TEST_F(ProgramClockTest, NeverStepsBackOrLeapsWhenTheSpeedChanges) {
    std::uint64_t last = ProgramClockMs();
    for (unsigned speedup : {1000u, 1u, 50u, 1u, 1000u, 3u}) {
        SetProgramClockSpeedup(speedup);
        const std::uint64_t now = ProgramClockMs();
        EXPECT_GE(now, last);
        EXPECT_LT(now, last + 1000) << "leapt at " << speedup << " times";
        last = now;
    }
}

// A slowed clock stretches a pause in real time and still never steps back.
TEST_F(ProgramClockTest, SlowedClockStretchesPausesAndStaysMonotonic) {
    std::uint64_t last = ProgramClockMs();
    SetProgramClockSlowdown(5);
    EXPECT_GE(ProgramClockMs(), last);
    const auto realStart = std::chrono::steady_clock::now();
    Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - realStart, std::chrono::milliseconds(100));
    last = ProgramClockMs();
    SetProgramClockSpeedup(1000);
    EXPECT_GE(ProgramClockMs(), last);
}

TEST_F(ProgramClockTest, AbandonedPauseEndsAtOnce) {
    std::atomic<bool> abandon{false};
    auto pause =
        std::async(std::launch::async, [&] { return SleepUnlessAbandoned(kHourMs, abandon); });
    RaiseAndWake(abandon);
    EXPECT_FALSE(pause.get());
}

// A pause that began at real speed ends as soon as the new speed says its
// program time has passed, not an hour later.
TEST_F(ProgramClockTest, PausesUnderWayTakeANewSpeed) {
    std::atomic<bool> started{false};
    const std::uint64_t before = ProgramClockMs();
    auto pause = std::async(std::launch::async, [&] {
        started.store(true, std::memory_order_release);
        Sleep(kHourMs);
        return ProgramClockMs();
    });
    while (!started.load(std::memory_order_acquire)) std::this_thread::yield();
    SetProgramClockSpeedup(100'000'000);  // the hour is then 36 ms of real time
    ASSERT_EQ(pause.wait_for(std::chrono::seconds(60)), std::future_status::ready)
        << "the pause kept the speed it began with";
    EXPECT_GE(pause.get() - before, kHourMs);
}

}  // namespace

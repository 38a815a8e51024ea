// The checks every capture gets: size, repeat and the stall limit, on the
// cases a camera gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "capture/active_runs.h"
#include "capture/capture_checks.h"

namespace {

struct Capture {
    unsigned width;
    std::uint8_t fill;  // the pixels: every byte this value
    std::uint32_t frameNumber;
    std::uint64_t timeUs;
};

struct RepeatCase {
    const char* name;
    std::vector<Capture> captures;
    std::vector<bool> repeated;  // the verdict of each
};

class RepeatCheck : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(RepeatCheck, JudgesEachCaptureAgainstThePreviousOfItsSize) {
    CaptureChecks checks;
    std::vector<bool> verdicts;
    for (const Capture& c : GetParam().captures) {
        const std::vector<std::uint8_t> pixels(c.width * 3, c.fill);
        CaptureRecord record;
        record.asked = record.made = {c.width, 1};
        record.frameNumber = c.frameNumber;
        record.timestampUs = c.timeUs;
        verdicts.push_back(checks.Check(record, pixels.data(), pixels.size()).repeated);
    }
    EXPECT_EQ(verdicts, GetParam().repeated);
}

INSTANTIATE_TEST_SUITE_P(
    Captures, RepeatCheck,
    ::testing::Values(
        RepeatCase{
            "MovingScene", {{4, 1, 1, 10}, {4, 2, 2, 20}, {4, 3, 3, 30}}, {false, false, false}},
        RepeatCase{
            "FrozenSensor", {{4, 1, 1, 10}, {4, 1, 2, 20}, {4, 1, 3, 30}}, {false, true, true}},
        RepeatCase{"SameFrameDeliveredTwice", {{4, 1, 7, 10}, {4, 1, 7, 10}}, {false, true}},
        // A reopened camera whose test pattern follows its frame count.
        RepeatCase{"PatternCountedAnew", {{4, 1, 1, 10}, {4, 1, 1, 90}}, {false, false}},
        // Each size is compared with its own previous capture.
        RepeatCase{"SizesApart",
                   {{4, 1, 1, 10}, {8, 1, 2, 20}, {4, 2, 3, 30}, {8, 1, 4, 40}},
                   {false, false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SizeCheck, TheSizeSavedMustBeTheSizeAsked) {
    CaptureChecks checks;
    const std::vector<std::uint8_t> pixels(640 * 3, 5);
    CaptureRecord record;
    record.asked = {640, 1};
    record.made = {640, 1};
    EXPECT_FALSE(checks.Check(record, pixels.data(), pixels.size()).wrongSize);
    record.asked = {320, 1};
    EXPECT_TRUE(checks.Check(record, pixels.data(), pixels.size()).wrongSize);
}

// Frames cut short while the run drops the camera on purpose are the drop's
// doing; before and after it, every incomplete frame counts, and a reset
// forgets the drop.
TEST(IncompleteCount, FramesCutShortByADropOnPurposeAreNotCounted) {
    CaptureChecks checks;
    checks.CountFrame(1, true);
    checks.SetDroppingCamera(true);
    checks.CountFrame(2, true);
    checks.CountFrame(3, true);
    checks.SetDroppingCamera(false);
    checks.CountFrame(4, true);
    checks.CountFrame(5, false);
    EXPECT_EQ(checks.IncompleteFrames(), 2);
    checks.SetDroppingCamera(true);
    checks.Reset();
    checks.CountFrame(6, true);
    EXPECT_EQ(checks.IncompleteFrames(), 1);
}

struct StallCase {
    const char* name;
    std::uint64_t frameMs;
    std::uint64_t exposureUs;
    std::uint64_t limitMs;
};

class StallLimit : public ::testing::TestWithParam<StallCase> {};

TEST_P(StallLimit, IsTheLongestOfASecondThreeFramesAndTheExposurePlusASecond) {
    EXPECT_EQ(StallLimitMs(GetParam().frameMs, GetParam().exposureUs), GetParam().limitMs);
}

INSTANTIATE_TEST_SUITE_P(Streams, StallLimit,
                         ::testing::Values(StallCase{"FastStream", 33, 10'000, 1'010},
                                           StallCase{"SlowStream", 500, 0, 1'500},
                                           StallCase{"LongExposure", 100, 4'000'000, 5'000},
                                           StallCase{"RateUnknown", 0, 0, 1'000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

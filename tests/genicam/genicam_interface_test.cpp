// Aravis' fake camera through the library's C interface: resolutions, frames and
// their pixels in each format, exposure and gain, trigger, region, bit depth,
// stills, stale handles and a lost camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_camera.h"
#include "nimbrel/genicam/genicam_control.h"
#include "nimbrel/status.h"

namespace genicam_test {
namespace {

using nimbrel::kDeviceLost;
using nimbrel::kInvalidHandle;
using nimbrel::kWrongState;

struct Size {
    unsigned width, height;
};
// Indexed by the number given to Nimbrel_put_eSize and Nimbrel_Snap: the whole sensor, then half
// and a quarter of each side.
const Size kLiveSizes[] = {{2048, 2048}, {1024, 1024}, {512, 512}};

// Places spread over the frame, corners included.
std::vector<std::pair<unsigned, unsigned>> Probes(unsigned width, unsigned height) {
    // Both sides must be at least 1, as width - 1 would wrap around at 0. The last two places lie
    // inside the frame and off its diagonal: for 512 x 512 they are (256, 170) and (171, 257), so
    // a picture with rows and columns mixed up has more than corners to get past.
    return {{0, 0},
            {1, 0},
            {0, 1},
            {width - 1, 0},
            {0, height - 1},
            {width - 1, height - 1},
            {width / 2, height / 3},
            {width / 3 + 1, height / 2 + 1}};
}

void ExpectRamp(const Picture& p, double scale = 1.0) {
    for (auto [x, y] : Probes(p.info.width, p.info.height)) {
        // The expected grey follows from the frame's own sequence number, so the check holds for
        // whichever frame was pulled, also after skipped ones.
        const std::uint8_t grey = Ramp(x, y, p.info.seq, scale);
        const std::uint8_t* bgr = p.Pixel(x, y);
        EXPECT_EQ(bgr[0], grey) << x << "," << y << " of frame " << p.info.seq;
        EXPECT_EQ(bgr[1], grey) << x << "," << y;
        EXPECT_EQ(bgr[2], grey) << x << "," << y;
    }
}

// The parameter is an index into kLiveSizes.
class LiveSizes : public GenicamTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(LiveSizes, FramesHaveTheSizeAndShowTheRampInGrey) {
    const unsigned index = GetParam();
    OpenAndStart(index);
    int width = 0, height = 0;
    ASSERT_GE(Nimbrel_get_Size(h, &width, &height), 0);
    EXPECT_EQ(unsigned(width), kLiveSizes[index].width);
    EXPECT_EQ(unsigned(height), kLiveSizes[index].height);
    const Picture p = NextFrame(h);
    EXPECT_EQ(p.info.width, kLiveSizes[index].width);
    EXPECT_EQ(p.info.height, kLiveSizes[index].height);
    ExpectRamp(p);
}

INSTANTIATE_TEST_SUITE_P(EveryResolution, LiveSizes, ::testing::Values(0u, 1u, 2u),
                         [](const auto& info) {
                             return std::to_string(kLiveSizes[info.param].width) + "x" +
                                    std::to_string(kLiveSizes[info.param].height);
                         });

class FakeCamera : public GenicamTest {};

TEST_F(FakeCamera, ListsTheSensorAndItsBinnedSizesAsLiveAndStillSizes) {
    OpenFake();
    ASSERT_EQ(Nimbrel_get_ResolutionNumber(h), 3);
    ASSERT_EQ(Nimbrel_get_StillResolutionNumber(h), 3);
    for (unsigned i = 0; i < 3; ++i) {
        int width = 0, height = 0;
        ASSERT_GE(Nimbrel_get_Resolution(h, i, &width, &height), 0);
        EXPECT_EQ(unsigned(width), kLiveSizes[i].width);
        EXPECT_EQ(unsigned(height), kLiveSizes[i].height);
        ASSERT_GE(Nimbrel_get_StillResolution(h, i, &width, &height), 0);
        EXPECT_EQ(unsigned(width), kLiveSizes[i].width);
        EXPECT_EQ(unsigned(height), kLiveSizes[i].height);
    }
    int width = 0, height = 0;
    // Index 3 is one past the last size.
    EXPECT_EQ(Nimbrel_get_Resolution(h, 3, &width, &height), E_INVALIDARG);
    EXPECT_EQ(Nimbrel_get_StillResolution(h, 3, &width, &height), E_INVALIDARG);
}

TEST_F(FakeCamera, ResolutionChangesOnlyWhileStopped) {
    OpenAndStart(2);
    // Refused while streaming; the same call succeeds once the stream is stopped.
    EXPECT_EQ(Nimbrel_put_eSize(h, 1), kWrongState);
    ASSERT_GE(Nimbrel_Stop(h), 0);
    ASSERT_GE(Nimbrel_put_eSize(h, 1), 0);
    ASSERT_GE(Nimbrel_StartPullModeWithWndMsg(h, window.GetSafeHwnd(), WM_TEST_CAMERA_EVENT), 0);
    const Picture p = NextFrame(h);
    EXPECT_EQ(p.info.width, 1024u);
}

// Aravis' fake camera fills its Bayer formats with red and blue on each other's
// sites: its BayerRG8 frame starts with a blue sample. The library demosaics by
// the format's name, so each site's own sample lands in the channel the name gives
// that site: the fake's blue in red on even rows and columns, its red in blue on
// odd ones, green between.
TEST_F(FakeCamera, BayerFramesKeepEachSitesOwnSampleInItsNamedChannel) {
    // Must come before OpenFake: it opens and closes the camera itself, and a second open of an
    // open camera gives null.
    const ColourMap map = ReadColourMap();
    OpenFake();
    ASSERT_TRUE(nimbrel::genicam::UsePixelFormat(h, "BayerRG8"));
    ASSERT_GE(Nimbrel_put_eSize(h, 2), 0);
    ASSERT_GE(Nimbrel_StartPullModeWithWndMsg(h, window.GetSafeHwnd(), WM_TEST_CAMERA_EVENT), 0);
    const Picture p = NextFrame(h);
    ASSERT_EQ(p.info.width, 512u);
    constexpr unsigned kBlue = 0, kGreen = 1, kRed = 2;
    // Inside the border, whose pixels lack neighbours on one side.
    for (auto [left, top] : Probes(p.info.width - 4, p.info.height - 4)) {
        // Keeps two pixels away from every edge: in 512 x 512 the probes cover 0 to 507 and the
        // shift makes that 2 to 509.
        const unsigned x = left + 2, y = top + 2;
        // The map was read along row 0, where y adds nothing. Elsewhere y moves the ramp just as x
        // does, so it belongs in the index.
        const auto& colour = map[(x + y + p.info.seq) % 255];
        const std::uint8_t* bgr = p.Pixel(x, y);
        // Only the channel the site sampled itself is compared. The other two are interpolated
        // from neighbours with other ramp values and need not equal the map. For example (2, 2) is
        // checked in red, (3, 3) in blue and (2, 3) in green.
        if (x % 2 == 0 && y % 2 == 0) {
            EXPECT_EQ(bgr[kRed], colour[kBlue]) << x << "," << y;
        } else if (x % 2 == 1 && y % 2 == 1) {
            EXPECT_EQ(bgr[kBlue], colour[kRed]) << x << "," << y;
        } else {
            EXPECT_EQ(bgr[kGreen], colour[kGreen]) << x << "," << y;
        }
    }
}

TEST_F(FakeCamera, Rgb8ComesInBlueGreenRedOrder) {
    // The fake camera's colour map runs from dark blue (ramp 0) to dark red (254).
    const ColourMap map = ReadColourMap();
    // Entries are blue, green, red, so index 0 is blue and index 2 is red. Swapped channels would
    // fail at both ends of the ramp.
    EXPECT_GT(map[0][0], 100);
    EXPECT_EQ(map[0][2], 0);
    EXPECT_GT(map[254][2], 100);
    EXPECT_EQ(map[254][0], 0);
}

TEST_F(FakeCamera, HighBitDepthStreamsMono16AndBack) {
    OpenFake();
    EXPECT_EQ(Nimbrel_get_MaxBitDepth(h), 16);
    ASSERT_GE(Nimbrel_put_eSize(h, 2), 0);
    ASSERT_GE(Nimbrel_StartPullModeWithWndMsg(h, window.GetSafeHwnd(), WM_TEST_CAMERA_EVENT), 0);
    // Unlike the resolution, the bit depth can change while the camera streams.
    ASSERT_GE(Nimbrel_put_Option(h, NIMBREL_OPTION_BITDEPTH, 1), 0);
    int value = 0;
    ASSERT_GE(Nimbrel_get_Option(h, NIMBREL_OPTION_BITDEPTH, &value), 0);
    EXPECT_EQ(value, 1);
    const Picture wide = NextFrame(h);
    for (auto [x, y] : Probes(wide.info.width, wide.info.height)) {
        // The picture holds the high byte of each 16-bit sample. This tells the two formats apart:
        // position 300 gives 76800 % 65535 = 11265, whose high byte is 44, while the 8-bit ramp
        // has 45 there.
        EXPECT_EQ(wide.Pixel(x, y)[1], Ramp16(x, y, wide.info.seq) >> 8) << x << "," << y;
    }
    ASSERT_GE(Nimbrel_put_Option(h, NIMBREL_OPTION_BITDEPTH, 0), 0);
    // The plain 8-bit ramp shows that the switch back took effect on the frames too, not just on
    // the option.
    ExpectRamp(NextFrame(h));
}

TEST_F(FakeCamera, ExposureAndGainRoundTripAndReachThePicture) {
    OpenFake();
    unsigned minimum = 0, maximum = 0, def = 0;
    ASSERT_GE(Nimbrel_get_ExpTimeRange(h, &minimum, &maximum, &def), 0);
    EXPECT_EQ(minimum, 10u);
    EXPECT_EQ(maximum, 10000000u);
    EXPECT_EQ(def, 10000u);
    ASSERT_GE(Nimbrel_put_ExpoTime(h, 20000), 0);
    unsigned us = 0;
    ASSERT_GE(Nimbrel_get_ExpoTime(h, &us), 0);
    EXPECT_EQ(us, 20000u);
    // Below the minimum of 10: refused, not raised to the nearest allowed value.
    EXPECT_EQ(Nimbrel_put_ExpoTime(h, 5), E_INVALIDARG);

    // Each variable starts at a value other than the one expected, so a call that succeeded
    // without writing would be noticed.
    unsigned short gainMin = 1, gainMax = 0, gainDef = 1;
    ASSERT_GE(Nimbrel_get_ExpoAGainRange(h, &gainMin, &gainMax, &gainDef), 0);
    EXPECT_EQ(gainMin, 0);
    EXPECT_EQ(gainMax, 1000);  // hundredths of the camera's gain, 0 to 10
    EXPECT_EQ(gainDef, 0);
    ASSERT_GE(Nimbrel_put_ExpoAGain(h, 100), 0);
    unsigned short gain = 0;
    ASSERT_GE(Nimbrel_get_ExpoAGain(h, &gain), 0);
    EXPECT_EQ(gain, 100);
    // One above the maximum is refused as well.
    EXPECT_EQ(Nimbrel_put_ExpoAGain(h, 1001), E_INVALIDARG);

    // Back at 10 ms, gain 1 doubles the ramp.
    ASSERT_GE(Nimbrel_put_ExpoTime(h, 10000), 0);
    // The exposure must be back at 10 ms first: the scale is then 1 + 1 + log10(1) = 2, while the
    // 20 ms set above would make it about 2.3. At scale 2 a ramp value of 100 shows as 200, and
    // values from 128 up show as 255.
    ASSERT_GE(Nimbrel_put_eSize(h, 2), 0);
    ASSERT_GE(Nimbrel_StartPullModeWithWndMsg(h, window.GetSafeHwnd(), WM_TEST_CAMERA_EVENT), 0);
    ExpectRamp(NextFrame(h), 2.0);
}

TEST_F(FakeCamera, WhatTheFakeCameraLacksIsNotImplemented) {
    OpenFake();
    int value = 0, tint = 0;
    unsigned short target = 0;
    EXPECT_EQ(Nimbrel_get_AutoExpoEnable(h, &value), E_NOTIMPL);
    EXPECT_EQ(Nimbrel_put_AutoExpoEnable(h, 1), E_NOTIMPL);
    EXPECT_EQ(Nimbrel_get_AutoExpoTarget(h, &target), E_NOTIMPL);
    EXPECT_EQ(Nimbrel_get_TempTint(h, &value, &tint), E_NOTIMPL);
    EXPECT_EQ(Nimbrel_put_TempTint(h, 6500, 1000), E_NOTIMPL);
    EXPECT_EQ(Nimbrel_get_Mode(h, &value), E_NOTIMPL);
    EXPECT_EQ(Nimbrel_put_Mode(h, 1), E_NOTIMPL);
    // The last call is made while streaming, so its answer cannot be a refusal for want of a
    // stream.
    ASSERT_GE(Nimbrel_put_eSize(h, 2), 0);
    ASSERT_GE(Nimbrel_StartPullModeWithWndMsg(h, window.GetSafeHwnd(), WM_TEST_CAMERA_EVENT), 0);
    EXPECT_EQ(Nimbrel_AwbOnePush(h, nullptr, nullptr), E_NOTIMPL);
}

// Aravis' fake camera keeps making frames in trigger mode, triggered or not; the
// library passes on one frame per trigger.
TEST_F(FakeCamera, SoftwareTriggerGivesExactlyOneFramePerTrigger) {
    OpenFake();
    ASSERT_GE(Nimbrel_put_eSize(h, 2), 0);
    EXPECT_EQ(Nimbrel_Trigger(h, 1), kWrongState) << "not streaming";
    ASSERT_GE(Nimbrel_StartPullModeWithWndMsg(h, window.GetSafeHwnd(), WM_TEST_CAMERA_EVENT), 0);
    NextFrame(h);
    ASSERT_GE(Nimbrel_put_Option(h, NIMBREL_OPTION_TRIGGER, 1), 0);
    // A frame of the free run may have been waiting when the mode changed.
    Picture p;
    // The result does not matter: if no frame was waiting, p stays empty and its sequence number
    // is the starting point all the same.
    TryPullFrame(h, 512, 512, p);
    // Image events of the free run may still be queued. They must be handled before the count is
    // taken, or they would pass for triggered frames.
    HandlePostedEvents(window);
    const int before = window.Count(NIMBREL_EVENT_IMAGE);
    std::uint32_t last = p.info.seq;
    for (int i = 0; i < 3; ++i) {
        FrameInfo info{};
        // A pull without a buffer only asks whether a frame is waiting; it does not take it.
        EXPECT_EQ(Nimbrel_PullImageV2(h, nullptr, 24, &info), E_FAIL)
            << "a frame without a trigger";
        ASSERT_GE(Nimbrel_Trigger(h, 1), 0);
        // The counts add up over the loop: the third trigger, with i = 2, needs before + 3 events.
        ASSERT_TRUE(WaitUntil([&] { return window.Count(NIMBREL_EVENT_IMAGE) > before + i; }));
        ASSERT_TRUE(TryPullFrame(h, 512, 512, p));
        // Greater, not one more: the camera goes on counting the frames that are not passed on.
        EXPECT_GT(p.info.seq, last);
        last = p.info.seq;
        ExpectRamp(p);
    }
    HandlePostedEvents(window);
    // Catches a late extra frame, which the waits in the loop would let through because they only
    // ask for at least one more.
    EXPECT_EQ(window.Count(NIMBREL_EVENT_IMAGE), before + 3);
    ASSERT_GE(Nimbrel_put_Option(h, NIMBREL_OPTION_TRIGGER, 0), 0);
    EXPECT_EQ(Nimbrel_Trigger(h, 1), kWrongState) << "free running";
    EXPECT_GT(NextFrame(h).info.seq, last);
}

// The fake camera draws its ramp from each frame's own top left, wherever the
// region lies on the sensor, so only the region's size shows in its frames.
TEST_F(FakeCamera, RegionOfInterestGivesFramesOfItsSize) {
    OpenAndStart(1);
    // Set while streaming, with no stop and start around it.
    ASSERT_GE(Nimbrel_put_Roi(h, 16, 8, 320, 240), 0);
    unsigned x = 0, y = 0, width = 0, height = 0;
    ASSERT_GE(Nimbrel_get_Roi(h, &x, &y, &width, &height), 0);
    EXPECT_EQ(x, 16u);
    EXPECT_EQ(y, 8u);
    EXPECT_EQ(width, 320u);
    EXPECT_EQ(height, 240u);
    Picture p;
    TryPullFrame(h, 1024, 1024, p);  // one of the whole frame may still wait
    // Buffers for 1024 x 1024 hold a frame of either size, so the pull works whether or not the
    // region applies yet, and the size checks below tell which came.
    ASSERT_TRUE(WaitUntil([&] { return TryPullFrame(h, 1024, 1024, p); }));
    EXPECT_EQ(p.info.width, 320u);
    EXPECT_EQ(p.info.height, 240u);
    EXPECT_EQ(p.Pixel(0, 0)[1], Ramp(0, 0, p.info.seq));
    // Counted from the region's corner: in frame 0 this pixel is 558 % 255 = 48. The offset of 16
    // and 8 adds nothing.
    EXPECT_EQ(p.Pixel(319, 239)[1], Ramp(319, 239, p.info.seq));

    EXPECT_EQ(Nimbrel_put_Roi(h, 0, 0, 1025, 16), E_INVALIDARG);
    // Offset and width each fit, but together they reach 1100, past the 1024 of the live size.
    EXPECT_EQ(Nimbrel_put_Roi(h, 1000, 0, 100, 16), E_INVALIDARG);
    // A region of zero size brings the whole frame back.
    ASSERT_GE(Nimbrel_put_Roi(h, 0, 0, 0, 0), 0);
    const Picture whole = NextFrame(h);
    EXPECT_EQ(whole.info.width, 1024u);
}

struct SnapCase {
    const char* name;
    unsigned stillIndex;  // the live size is index 2, 512 x 512
};

// Both cases stream at 512 x 512, so one takes the still at that size and the other at 1024 x
// 1024.
class Snap : public GenicamTest, public ::testing::WithParamInterface<SnapCase> {};

// At the live size the still is the next frame; at another the camera takes that
// size for one frame and streams at the live size again after it.
TEST_P(Snap, DeliversOneStillOfTheSizeAskedAndStreamsOnAtTheLiveSize) {
    const unsigned index = GetParam().stillIndex;
    OpenFake();
    EXPECT_EQ(Nimbrel_Snap(h, 0), kWrongState) << "not streaming";
    ASSERT_GE(Nimbrel_put_eSize(h, 2), 0);
    ASSERT_GE(Nimbrel_StartPullModeWithWndMsg(h, window.GetSafeHwnd(), WM_TEST_CAMERA_EVENT), 0);
    // Tried while streaming, so the index alone is the reason for the refusal. It leaves no still
    // behind: the count below is exactly one.
    EXPECT_EQ(Nimbrel_Snap(h, 3), E_INVALIDARG);
    ASSERT_GE(Nimbrel_Snap(h, index), 0);
    const Picture still = NextStill(h, window);
    EXPECT_EQ(still.info.width, kLiveSizes[index].width);
    EXPECT_EQ(still.info.height, kLiveSizes[index].height);
    EXPECT_EQ(still.info.flag, 0u) << "whole";
    ExpectRamp(still);
    FrameInfo info{};
    // NextStill has taken the only still, so nothing is left to ask about.
    EXPECT_EQ(Nimbrel_PullStillImageV2(h, nullptr, 24, &info), E_FAIL) << "one still only";
    EXPECT_EQ(window.Count(NIMBREL_EVENT_STILLIMAGE), 1);
    // After a still of another size this shows that the camera went back to the live size without
    // a new start.
    const Picture live = NextFrame(h);
    EXPECT_EQ(live.info.width, 512u);
    ExpectRamp(live);
}

INSTANTIATE_TEST_SUITE_P(FakeCamera, Snap,
                         ::testing::Values(SnapCase{"AtTheLiveSize", 2},
                                           SnapCase{"AtAnotherSize", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A buffer too small for the 512 x 512 frame or still is refused and left
// untouched; the refused frame or still is gone and the next one comes.
TEST_F(FakeCamera, CapacityPullsRefuseABufferTooSmallAndWriteNothing) {
    OpenAndStart(2);
    // Asks without taking the frame, so the pull that follows finds it still there.
    const auto ready = [&] {
        FrameInfo info{};
        return Nimbrel_PullImageV2(h, nullptr, 24, &info) >= 0;
    };
    // 512 pixels of 3 bytes make rows of 1536 bytes, which need no padding, so the frame takes
    // 786432 bytes and the small buffer is one byte short.
    const std::size_t needed = DibStride(512) * 512;
    // The fill value makes a partial write visible, not only a complete one.
    std::vector<std::uint8_t> small(needed - 1, 0xAB);
    const auto untouched = [&] {
        return std::all_of(small.begin(), small.end(), [](std::uint8_t b) { return b == 0xAB; });
    };
    ASSERT_TRUE(WaitUntil(ready));
    EXPECT_EQ(Nimbrel_PullImageWithCapacity(h, small.data(), small.size(), 24, nullptr),
              NIMBREL_E_BUFFER_TOO_SMALL);
    EXPECT_TRUE(untouched());
    // The refused pull used up its frame, so this waits for a new one.
    ASSERT_TRUE(WaitUntil(ready)) << "no frame after the refused one";
    std::vector<std::uint8_t> fits(needed);
    FrameInfo info{};
    EXPECT_GE(Nimbrel_PullImageWithCapacity(h, fits.data(), fits.size(), 24, &info), 0);
    EXPECT_EQ(info.width, 512u);

    ASSERT_GE(Nimbrel_Snap(h, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return Nimbrel_PullStillImageV2(h, nullptr, 24, &info) >= 0; }));
    EXPECT_EQ(Nimbrel_PullStillImageWithCapacity(h, small.data(), small.size(), 24, nullptr),
              NIMBREL_E_BUFFER_TOO_SMALL);
    EXPECT_TRUE(untouched());
    // Stills come only when asked for, so unlike the live frames none follows the refused one.
    EXPECT_EQ(Nimbrel_PullStillImageV2(h, nullptr, 24, &info), E_FAIL)
        << "the refused still is gone";
}

TEST_F(FakeCamera, ClosedAndMadeUpHandlesFailWithoutEffect) {
    OpenAndStart(2);
    NextFrame(h);
    ASSERT_GE(Nimbrel_Close(h), 0);
    int width = 0, height = 0;
    // Points to no camera. The library has to refuse it by its value, without reading through it.
    const auto madeUp = reinterpret_cast<HNimbrel>(std::uintptr_t{0x12345678});
    // A closed handle, an invented one and null all get the same answer, and closing twice is an
    // error without further effect.
    for (HNimbrel stale : {h, madeUp, static_cast<HNimbrel>(nullptr)}) {
        EXPECT_EQ(Nimbrel_get_Size(stale, &width, &height), kInvalidHandle);
        EXPECT_EQ(Nimbrel_PullImageV2(stale, nullptr, 24, nullptr), kInvalidHandle);
        EXPECT_EQ(Nimbrel_put_ExpoTime(stale, 20000), kInvalidHandle);
        EXPECT_EQ(Nimbrel_Close(stale), kInvalidHandle);
    }
    EXPECT_FALSE(nimbrel::genicam::UsePixelFormat(h, "Mono8"));
    // It opens again, once.
    const HNimbrel again = Nimbrel_Open(kFakeId.c_str());
    ASSERT_NE(again, nullptr);
    // A new handle value keeps the old one stale, so code still holding it cannot reach the newly
    // opened camera.
    EXPECT_NE(again, h);
    EXPECT_EQ(Nimbrel_Open(kFakeId.c_str()), nullptr) << "open already";
    // Handed to the fixture, whose TearDown closes it.
    h = again;
}

TEST_F(FakeCamera, LostControlIsACameraLostEventAndOnlyCloseWorks) {
    OpenAndStart(2);
    NextFrame(h);
    ASSERT_TRUE(nimbrel::genicam::RaiseControlLost(h));
    ASSERT_TRUE(WaitUntil([&] { return window.Count(NIMBREL_EVENT_DISCONNECTED) == 1; }));
    int width = 0, height = 0;
    // A different answer from that for a closed handle: the handle stays known after the loss, and
    // Nimbrel_Close must still be called to release it.
    EXPECT_EQ(Nimbrel_get_Size(h, &width, &height), kDeviceLost);
    EXPECT_EQ(Nimbrel_PullImageV2(h, nullptr, 24, nullptr), kDeviceLost);
    ASSERT_GE(Nimbrel_Close(h), 0);
    // Overwrites the closed handle, so TearDown closes the new one.
    h = Nimbrel_Open(kFakeId.c_str());
    ASSERT_NE(h, nullptr) << "reopens after Close";
}

TEST_F(FakeCamera, ReplugLosesTheOpenCameraAndListsItAgain) {
    OpenAndStart(2);
    CameraEntry entries[NIMBREL_MAX] = {};
    ASSERT_GE(Nimbrel_Replug(kFakeId.c_str()), 0);
    // The camera leaves the list at once, while the event to the window and the return to the list
    // come later and are waited for.
    EXPECT_EQ(Nimbrel_EnumV2(entries), 0u) << "away";
    ASSERT_TRUE(WaitUntil([&] { return window.Count(NIMBREL_EVENT_DISCONNECTED) == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return Nimbrel_EnumV2(entries) == 1; }));
    // The camera is listed again, but the old handle is still held. It is closed before the camera
    // is opened anew.
    ASSERT_GE(Nimbrel_Close(h), 0);
    h = Nimbrel_Open(kFakeId.c_str());
    EXPECT_NE(h, nullptr);
}

}  // namespace
}  // namespace genicam_test

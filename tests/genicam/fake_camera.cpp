/*
 * Computes the pixels the fake camera should show and runs the fixture that opens, streams and
 * closes it. SetUp chooses the sources before a test can open the camera, and TearDown closes the
 * handle left in h before it clears them. Frames are checked against the sequence number they
 * carry, so a test need not know which frame it will get.
 */
#include "fake_camera.h"

#include <algorithm>
#include <cmath>

#include "nimbrel/genicam/genicam_control.h"
#include "platform/clock_testing.h"
#include "platform/messaging.h"

namespace genicam_test {

nimbrel::CameraSources FakeOnly() {
    return {false, false, true};
}

std::uint8_t Ramp(unsigned x, unsigned y, std::uint32_t frameId, double scale) {
    // The wrap comes before the scale: position 257 gives 2, while position 200 at scale 2 gives
    // 400, cut to 255.
    const double value = double((x + frameId + y) % 255) * scale;
    return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
}

std::uint16_t Ramp16(unsigned x, unsigned y, std::uint32_t frameId) {
    // The modulus is one less than 65536, so position 255 gives 65280 and position 256 gives 1.
    return static_cast<std::uint16_t>((256u * x + 256u * frameId + 256u * y) % 65535u);
}

void HandlePostedEvents(CameraWindow& window) {
    constexpr WPARAM kMarker = 0;  // no camera event has this code
    // Counted before posting, so markers of earlier calls do not end the wait.
    const int seen = window.Count(kMarker);
    PostMessageW(window.GetSafeHwnd(), WM_TEST_CAMERA_EVENT, kMarker, 0);
    EXPECT_TRUE(WaitUntil([&] { return window.Count(kMarker) > seen; }));
}

void GenicamTest::SetUp() {
    SetProgramClockSpeedup(kSpeedup);
    nimbrel::UseCameraSources(FakeOnly());
}

void GenicamTest::TearDown() {
    if (h) Nimbrel_Close(h);
    nimbrel::UseCameraSources({});
    SetProgramClockSpeedup(1);
}

HNimbrel GenicamTest::OpenFake() {
    h = Nimbrel_Open(kFakeId.c_str());
    EXPECT_NE(h, nullptr);
    return h;
}

HNimbrel GenicamTest::OpenAndStart(unsigned liveIndex) {
    OpenFake();
    EXPECT_GE(Nimbrel_put_eSize(h, liveIndex), 0);
    EXPECT_GE(Nimbrel_StartPullModeWithWndMsg(h, window.GetSafeHwnd(), WM_TEST_CAMERA_EVENT), 0);
    return h;
}

ColourMap GenicamTest::ReadColourMap() {
    ColourMap map{};
    const HNimbrel camera = Nimbrel_Open(kFakeId.c_str());
    EXPECT_NE(camera, nullptr);
    EXPECT_TRUE(nimbrel::genicam::UsePixelFormat(camera, "RGB8"));
    EXPECT_GE(Nimbrel_put_eSize(camera, 2), 0);
    EXPECT_GE(Nimbrel_StartPullModeWithWndMsg(camera, window.GetSafeHwnd(), WM_TEST_CAMERA_EVENT),
              0);
    const Picture p = NextFrame(camera);
    EXPECT_GE(p.info.width, 255u);
    // In row 0, 255 neighbouring pixels meet each ramp value once, whatever the frame: with seq
    // 250, x = 10 fills entry 5.
    for (unsigned x = 0; x < std::min(255u, p.info.width); ++x) {
        const std::uint8_t* bgr = p.Pixel(x, 0);
        map[(x + p.info.seq) % 255] = {bgr[0], bgr[1], bgr[2]};
    }
    // The camera opens only once at a time, so the test could not open it otherwise.
    Nimbrel_Close(camera);
    return map;
}

}  // namespace genicam_test

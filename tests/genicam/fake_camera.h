// What Aravis' in-process fake camera shows, for checking frames pixel by pixel,
// and a fixture that lists only the fake camera.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "nimbrel/camera_sources.h"
#include "nimbrel/nimbrel.h"
#include "tests/support/camera_window.h"

namespace genicam_test {

inline const std::u16string kFakeId = u"Fake_1";
inline const std::u16string kFakeName = u"Aravis Fake";

// Only Aravis' Fake interface: no network is searched.
nimbrel::CameraSources FakeOnly();

// The fake camera's test pattern: a diagonal ramp that moves by one each frame,
// scaled by 1 + gain + log10(exposure / 10 ms) and cut at 255.
std::uint8_t Ramp(unsigned x, unsigned y, std::uint32_t frameId, double scale = 1.0);
// Its 16-bit variant (Mono16): 256 times the position, modulo 65535.
std::uint16_t Ramp16(unsigned x, unsigned y, std::uint32_t frameId);

// The colours the fake camera gives each ramp value in its colour formats, blue,
// green, red, read from one of its RGB8 frames.
using ColourMap = std::array<std::array<std::uint8_t, 3>, 255>;

// Handles every event posted to the window so far: a marker posted now is
// handled after them.
void HandlePostedEvents(CameraWindow& window);

class GenicamTest : public ::testing::Test {
protected:
    static constexpr unsigned kSpeedup = 4;
    void SetUp() override;
    void TearDown() override;

    HNimbrel OpenFake();
    // Opens the fake camera at the live size and starts it streaming to the window.
    HNimbrel OpenAndStart(unsigned liveIndex);
    // The colour map, from a frame in RGB8 (opens, streams and closes the camera).
    ColourMap ReadColourMap();

    CameraWindow window;
    HNimbrel h = nullptr;
};

}  // namespace genicam_test

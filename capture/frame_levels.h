// The mean level of the centre of live frames, for a test that measures what
// a setting does to the picture. The centre is a tenth of the frame's width
// and of its height, in its middle, read from the frame as the camera gave it
// (before the preview draws it). A worker starts a watch; the main dialog's
// frame handling notes every live frame it pulls while one is on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/wintypes.h"

// Means of the centre's blue, green and red, from 0 to 255.
struct FrameLevel {
    double blue = 0;
    double green = 0;
    double red = 0;
    double Mean() const { return (blue + green + red) / 3; }
};

constexpr double kFullScale = 255.0;

// A level as a percentage of full scale.
constexpr double PercentOfFullScale(double level) {
    return 100.0 * level / kFullScale;
}

// The centre of a 24-bit bottom-up bitmap with rows padded to 4 bytes; zero
// for a frame too small to have one.
FrameLevel CentreLevel(const void* bits, const BITMAPINFOHEADER& header);

// A copy of one live frame, to be saved by the worker that asked for it.
struct HeldFrame {
    BITMAPINFOHEADER header{};
    std::vector<std::uint8_t> bits;
};

// One watch at a time; a second Start while one is on takes it over.
class FrameLevelWatch {
public:
    // Forgets what was noted and notes the next frames; the last of them is
    // also kept whole when `holdLast` is set.
    void Start(bool holdLast);
    void Stop();
    // Main dialog: a live frame was pulled; `depth` is the depth the camera
    // made its samples at, as the library says it (0: it cannot tell).
    void Note(const void* bits, const BITMAPINFOHEADER& header, unsigned depth);
    std::size_t Count() const;
    std::vector<FrameLevel> Levels() const;
    // Of the same frames, in the same order.
    std::vector<unsigned> Depths() const;
    HeldFrame TakeHeld();

private:
    std::atomic<bool> m_on{false};
    mutable std::mutex m_mutex;  // guards everything below
    bool m_holdLast = false;
    std::vector<FrameLevel> m_levels;
    std::vector<unsigned> m_depths;
    HeldFrame m_held;
};

FrameLevelWatch& LiveFrameLevels();

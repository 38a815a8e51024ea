// The grid of region-of-interest sizes a ROI run visits: widths from the
// full width down by the interval, and for each every height from the full
// height down, always at offset 0, 0.
#pragma once

#include <cstdint>

struct RoiSize {
    unsigned width;
    unsigned height;
};

// ceil(height / interval) x ceil(width / interval): the number of sizes.
std::int64_t RoiSizeCount(unsigned width, unsigned height, int interval);

// The size visited at `step` (0-based), width first.
RoiSize RoiSizeAt(unsigned width, unsigned height, int interval, std::int64_t step);

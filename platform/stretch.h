// Nearest-neighbour stretch of a 24-bit blue-green-red bitmap with bottom-up rows
// (each padded to 4 bytes) into a 32-bit destination; the aspect ratio is not
// kept. The cost follows the destination's size, not the source's.
#pragma once

#include <cstddef>
#include <cstdint>

struct StretchSource {
    const std::uint8_t* bits;
    int width;
    int height;  // positive: rows bottom-up
    std::size_t stride;
};

struct StretchTarget {
    std::uint32_t* pixels;  // 0xffRRGGBB, rows top-down
    int width;
    int height;
    std::size_t stridePixels;
};

void StretchBottomUpBgr(const StretchSource& source, const StretchTarget& target);

// A 24-bit bottom-up frame in the camera's layout, for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/wintypes.h"

struct FrameBuffer {
    FrameBuffer(int width, int height, std::uint8_t fill = 0)
        : stride(DibStride(width)),
          bytes(stride * static_cast<std::size_t>(height > 0 ? height : 0), fill) {
        header.biSize = 40;
        header.biWidth = width;
        header.biHeight = height;
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biSizeImage = static_cast<DWORD>(bytes.size());
    }

    int Width() const { return header.biWidth; }
    int Height() const { return header.biHeight; }

    // Pixel x of row y counted from the top of the picture; blue, green, red.
    std::uint8_t* Pixel(int x, int yFromTop) {
        return bytes.data() + static_cast<std::size_t>(Height() - 1 - yFromTop) * stride + 3 * x;
    }
    void Set(int x, int yFromTop, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        std::uint8_t* p = Pixel(x, yFromTop);
        p[0] = b;
        p[1] = g;
        p[2] = r;
    }
    // The bytes after the last pixel of each row.
    void FillPadding(std::uint8_t value) {
        for (int row = 0; row < Height(); ++row) {
            for (std::size_t i = 3 * static_cast<std::size_t>(Width()); i < stride; ++i) {
                bytes[row * stride + i] = value;
            }
        }
    }

    std::size_t stride;
    std::vector<std::uint8_t> bytes;  // exactly stride x height: reading past it is caught
    BITMAPINFOHEADER header{};
};

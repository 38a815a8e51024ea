#include "nimbrel/sim/overlay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/wintypes.h"

namespace nimbrel {

namespace {

// 3 x 5 digits, one row a byte, bit 2 the left column.
constexpr std::uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

class Canvas {
public:
    Canvas(std::uint8_t* bits, unsigned width, unsigned height)
        : m_bits(bits), m_width(width), m_height(height), m_stride(DibStride(width)) {}

    // Fills a rectangle given in picture coordinates (top-down), clipped to the frame:
    // its first row pixel by pixel, the others as copies of that row.
    void Fill(long x, long y, long w, long h, const std::uint8_t bgr[3]) {
        const long x0 = std::max(0L, x), x1 = std::min<long>(m_width, x + w);
        const long y0 = std::max(0L, y), y1 = std::min<long>(m_height, y + h);
        if (x0 >= x1 || y0 >= y1) return;
        std::uint8_t* first = Row(y0) + x0 * 3;
        for (long col = 0; col < x1 - x0; ++col) {
            first[3 * col] = bgr[0];
            first[3 * col + 1] = bgr[1];
            first[3 * col + 2] = bgr[2];
        }
        for (long row = y0 + 1; row < y1; ++row) {
            std::memcpy(Row(row) + x0 * 3, first, std::size_t(x1 - x0) * 3);
        }
    }

private:
    std::uint8_t* Row(long y) { return m_bits + (m_height - 1 - y) * m_stride; }

    std::uint8_t* m_bits;
    long m_width;
    long m_height;
    std::size_t m_stride;
};

constexpr std::uint8_t kBlack[3] = {0, 0, 0};

}  // namespace

void DrawOverlay(std::uint8_t* bits, const OverlayPlacement& at, std::uint32_t seq,
                 const std::uint8_t white[3]) {
    Canvas canvas(bits, at.frameWidth, at.frameHeight);
    const long pw = at.pictureWidth, ph = at.pictureHeight;

    // The marker: a white square with a black rim, one step to the right per frame.
    const long size = std::max(4L, ph / 12);
    const long rim = std::max(1L, size / 8);
    const long travel = std::max(1L, pw - size);
    const long mx = long((std::uint64_t(seq) * std::max(1L, pw / 90)) % travel);
    const long my = ph * 30 / 100;
    canvas.Fill(mx, my, size, size, kBlack);
    canvas.Fill(mx + rim, my + rim, size - 2 * rim, size - 2 * rim, white);

    // The frame number on a black plate at the top left.
    char text[16];
    const int length = std::snprintf(text, sizeof text, "%u", unsigned(seq));
    const long cell = std::max(1L, ph / 100);
    const long left = pw / 50 + cell, top = ph / 50 + cell;
    canvas.Fill(left - cell, top - cell, (length * 4 + 1) * cell, 7 * cell, kBlack);
    for (int i = 0; i < length; ++i) {
        const std::uint8_t* glyph = kDigits[text[i] - '0'];
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (glyph[row] & (4 >> col)) {
                    canvas.Fill(left + (i * 4 + col) * cell, top + row * cell, cell, cell, white);
                }
            }
        }
    }
}

}  // namespace nimbrel

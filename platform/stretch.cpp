#include "platform/stretch.h"

#include <cstring>
#include <vector>

void StretchBottomUpBgr(const StretchSource& src, const StretchTarget& dst) {
    if (src.width <= 0 || src.height <= 0 || dst.width <= 0 || dst.height <= 0) return;

    // Byte offset of the source pixel for each destination column. A pixel is
    // read with one 32-bit load, except where the fourth byte would fall past
    // the row (a row without padding): that column is read byte by byte.
    thread_local std::vector<std::uint32_t> columnOffsets;
    columnOffsets.resize(static_cast<std::size_t>(dst.width));
    int firstNarrowColumn = dst.width;
    for (int x = 0; x < dst.width; ++x) {
        const auto sx = static_cast<std::uint32_t>(std::int64_t{x} * src.width / dst.width);
        columnOffsets[x] = sx * 3;
        if (sx * 3 + 4 > src.stride && x < firstNarrowColumn) firstNarrowColumn = x;
    }

    for (int y = 0; y < dst.height; ++y) {
        const int sy = static_cast<int>(std::int64_t{y} * src.height / dst.height);
        const std::uint8_t* row =
            src.bits + static_cast<std::size_t>(src.height - 1 - sy) * src.stride;
        std::uint32_t* out = dst.pixels + static_cast<std::size_t>(y) * dst.stridePixels;
        const std::uint32_t* offsets = columnOffsets.data();
        for (int x = 0; x < firstNarrowColumn; ++x) {
            std::uint32_t v;
            std::memcpy(&v, row + offsets[x], 4);
            out[x] = 0xff000000u | v;  // little-endian: B, G, R, (next byte) -> 0x??RRGGBB
        }
        for (int x = firstNarrowColumn; x < dst.width; ++x) {
            const std::uint8_t* p = row + offsets[x];
            out[x] = 0xff000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
        }
    }
}

#include "capture/black_frame.h"

#include <atomic>
#include <cstdint>

namespace {

std::atomic<black_rows::RowCounter>& ActiveRowCounter() {
    static std::atomic<black_rows::RowCounter> counter{black_rows::Fastest()};
    return counter;
}

}  // namespace

void UseBlackRowCounterForTesting(black_rows::RowCounter counter) {
    ActiveRowCounter().store(counter != nullptr ? counter : black_rows::Fastest(),
                             std::memory_order_relaxed);
}

bool IsBlackFrame(const void* bits, const BITMAPINFOHEADER& header) {
    const std::int64_t width = header.biWidth;
    const std::int64_t height = header.biHeight;
    if (width <= 0 || height <= 0 || bits == nullptr) return false;
    const std::int64_t stride = static_cast<std::int64_t>(DibStride(header.biWidth));
    const std::int64_t threshold = (width * height) / 2;
    const black_rows::RowCounter countBlackRow = ActiveRowCounter().load(std::memory_order_relaxed);
    const auto* row = static_cast<const std::uint8_t*>(bits);
    std::int64_t count = 0;
    // Checking once a row gives the same verdict as checking after every pixel.
    for (std::int64_t r = 0; r < height; ++r, row += stride) {
        count += countBlackRow(row, width);
        if (count > threshold) return true;
    }
    return false;
}

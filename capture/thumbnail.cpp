#include "capture/thumbnail.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "capture/jpeg_encoder.h"
#include "platform/stretch.h"

Thumbnail MakeThumbnail(const void* bits, const BITMAPINFOHEADER& header, int longSide) {
    const int width = header.biWidth;
    const int height = header.biHeight;
    if (!bits || width <= 0 || height <= 0 || header.biBitCount != 24 || longSide <= 0) return {};
    Thumbnail thumb;
    if (width >= height) {
        thumb.width = std::min(width, longSide);
        thumb.height =
            std::max(1, static_cast<int>(static_cast<long long>(height) * thumb.width / width));
    } else {
        thumb.height = std::min(height, longSide);
        thumb.width =
            std::max(1, static_cast<int>(static_cast<long long>(width) * thumb.height / height));
    }
    const auto pixels =
        static_cast<std::size_t>(thumb.width) * static_cast<std::size_t>(thumb.height);
    std::vector<std::uint32_t> stretched(pixels);
    const std::size_t sourceStride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    StretchBottomUpBgr(
        {static_cast<const std::uint8_t*>(bits), width, height, sourceStride},
        {stretched.data(), thumb.width, thumb.height, static_cast<std::size_t>(thumb.width)});
    // Back to the encoder's bottom-up blue-green-red rows.
    const std::size_t stride = (static_cast<std::size_t>(thumb.width) * 3 + 3) & ~std::size_t{3};
    std::vector<std::uint8_t> bgr(stride * static_cast<std::size_t>(thumb.height));
    for (int y = 0; y < thumb.height; ++y) {
        const std::uint32_t* row = stretched.data() + static_cast<std::size_t>(y) * thumb.width;
        std::uint8_t* out = bgr.data() + static_cast<std::size_t>(thumb.height - 1 - y) * stride;
        for (int x = 0; x < thumb.width; ++x) {
            out[3 * x] = static_cast<std::uint8_t>(row[x]);
            out[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
            out[3 * x + 2] = static_cast<std::uint8_t>(row[x] >> 16);
        }
    }
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!JpegEncoder::ForThisThread().Encode(bgr.data(), thumb.width, thumb.height, stride, &data,
                                             &size)) {
        return {};
    }
    thumb.jpeg.assign(reinterpret_cast<const char*>(data), size);
    return thumb;
}

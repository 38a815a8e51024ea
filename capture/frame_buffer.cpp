#include "capture/frame_buffer.h"

#include <limits>
#include <new>

std::optional<DWORD> FrameImageSize(long width, long height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    constexpr auto kMax = std::numeric_limits<DWORD>::max();
    // Neither factor can wrap: width and height are below 2^31 and the stride
    // is checked against the limit before it is multiplied.
    const std::size_t stride = DibStride(width);
    if (stride > kMax || static_cast<std::size_t>(height) > kMax / stride) return std::nullopt;
    return static_cast<DWORD>(stride * static_cast<std::size_t>(height));
}

std::unique_ptr<std::uint8_t[]> AllocateFrameBuffer(long width, long height) {
    const std::optional<DWORD> size = FrameImageSize(width, height);
    if (!size) return nullptr;
    return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[*size]);
}

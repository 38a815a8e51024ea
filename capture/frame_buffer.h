// The buffers live frames and stills are pulled into.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/wintypes.h"

// Bytes of a 24-bit bottom-up frame of width x height with rows padded to 4
// bytes; nothing when either side is not positive or the size does not fit the
// 32-bit image size of a bitmap header.
std::optional<DWORD> FrameImageSize(long width, long height);

// A buffer for such a frame, or null when the size gives none (see above) or
// the memory cannot be had. Its contents are undefined.
std::unique_ptr<std::uint8_t[]> AllocateFrameBuffer(long width, long height);

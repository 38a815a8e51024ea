// What changes from frame to frame: a marker that moves across the picture and the
// frame number, so a person sees the preview is live.
#pragma once

#include <cstdint>

namespace nimbrel {

struct OverlayPlacement {
    unsigned frameWidth;  // the frame drawn into, cut from the picture's top left
    unsigned frameHeight;
    unsigned pictureWidth;  // positions follow the full picture
    unsigned pictureHeight;
};

// bits: 24-bit bottom-up rows padded to 4 bytes. white: blue, green, red of the marker
// and the digits as the current settings render white.
void DrawOverlay(std::uint8_t* bits, const OverlayPlacement& at, std::uint32_t seq,
                 const std::uint8_t white[3]);

}  // namespace nimbrel

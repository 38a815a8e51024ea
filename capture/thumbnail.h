// A small JPEG picture of a frame held in memory, for a run's contact sheet:
// scaled with the preview's stretch and compressed with the capture encoder.
#pragma once

#include <string>

#include "platform/wintypes.h"

struct Thumbnail {
    std::string jpeg;  // the JPEG stream; empty when none could be made
    int width = 0;
    int height = 0;
};

// At most `longSide` pixels on the longer side, the frame's aspect kept.
// `bits` and `header` as for SaveImageFile (24-bit, bottom-up, padded rows).
Thumbnail MakeThumbnail(const void* bits, const BITMAPINFOHEADER& header, int longSide = 128);

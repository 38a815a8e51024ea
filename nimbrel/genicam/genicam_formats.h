// The GenICam pixel formats the library converts, and the two it streams in for
// option 6: an 8-bit format and the highest format of the same colour kind.
#pragma once

#include <arv.h>

#include <optional>
#include <vector>

#include "nimbrel/genicam/pixel_conversion.h"

namespace nimbrel {

struct FormatInfo {
    ArvPixelFormat format;
    PixelLayout layout;
    unsigned bits;  // significant bits
    int kind;       // formats of one kind differ in depth only
};

// The library's description of a pixel format; nullopt for one it cannot convert.
std::optional<FormatInfo> DescribeFormat(ArvPixelFormat format);

struct FormatPair {
    FormatInfo eightBit;
    FormatInfo highest;  // the deepest of eightBit's kind offered; eightBit if none
};

// The pair for the 8-bit format `wanted` among those offered; nullopt when wanted
// is not an offered 8-bit format the library converts.
std::optional<FormatPair> PairFor(const std::vector<ArvPixelFormat>& offered,
                                  ArvPixelFormat wanted);

// The pair to start with: the kind of the camera's current format when it has an
// 8-bit format offered, else the first of Mono8, Bayer 8-bit, RGB8 and BGR8 offered.
std::optional<FormatPair> InitialPair(const std::vector<ArvPixelFormat>& offered,
                                      ArvPixelFormat current);

}  // namespace nimbrel

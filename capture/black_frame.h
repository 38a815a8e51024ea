// The black-frame rule used by the open/close and resolution tests.
#pragma once

#include "platform/wintypes.h"

// True when strictly more than half of the frame's pixels (W*H/2, fraction
// dropped) have all three colour bytes zero. `bits` holds a 24-bit bottom-up
// bitmap with rows padded to 4 bytes; the padding is never read. A frame with
// a width or height of 0 (or less) is not black. Reads only.
bool IsBlackFrame(const void* bits, const BITMAPINFOHEADER& header);

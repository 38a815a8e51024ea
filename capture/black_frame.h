// The black-frame rule used by the open/close and resolution tests.
#pragma once

#include "capture/black_row_counters.h"
#include "platform/wintypes.h"

// True when strictly more than half of the frame's pixels (W*H/2, fraction
// dropped) have all three colour bytes zero. `bits` holds a 24-bit bottom-up
// bitmap with rows padded to 4 bytes; the padding is never read. A frame with
// a width or height of 0 (or less) is not black. Reads only.
bool IsBlackFrame(const void* bits, const BITMAPINFOHEADER& header);

// Makes IsBlackFrame count rows with `counter`, so that tests can check every
// implementation on one machine; nullptr goes back to the fastest. Not for use
// while another thread runs IsBlackFrame.
void UseBlackRowCounterForTesting(black_rows::RowCounter counter);

#include "camtests/roi_sizes.h"

namespace {

std::int64_t StepsDown(unsigned length, int interval) {
    if (interval <= 0) return 0;
    return (static_cast<std::int64_t>(length) + interval - 1) / interval;
}

}  // namespace

std::int64_t RoiSizeCount(unsigned width, unsigned height, int interval) {
    return StepsDown(height, interval) * StepsDown(width, interval);
}

RoiSize RoiSizeAt(unsigned width, unsigned height, int interval, std::int64_t step) {
    const std::int64_t heights = StepsDown(height, interval);
    const std::int64_t column = step / heights;
    const std::int64_t row = step % heights;
    return RoiSize{static_cast<unsigned>(width - column * interval),
                   static_cast<unsigned>(height - row * interval)};
}

#include "capture/failed_captures.h"

#include <array>
#include <atomic>

namespace {

std::array<std::atomic<int>, kCapturePurposeCount> g_failedCaptures{};

std::atomic<int>& CounterOf(CapturePurpose purpose) {
    return g_failedCaptures[static_cast<std::size_t>(purpose)];
}

}  // namespace

void CountFailedCapture(CapturePurpose purpose) {
    CounterOf(purpose).fetch_add(1, std::memory_order_acq_rel);
}

int FailedCaptures(CapturePurpose purpose) {
    return CounterOf(purpose).load(std::memory_order_acquire);
}

void ResetFailedCapturesForTesting() {
    for (auto& counter : g_failedCaptures) counter.store(0, std::memory_order_release);
}

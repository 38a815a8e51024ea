#include "records/cycle_timing.h"

#include <algorithm>
#include <limits>

namespace {
constexpr std::array<const char*, kPhaseCount> kPhaseNames{
    "open",   "first frame", "capture",      "close",        "switch", "snap",
    "region", "trigger",     "loss noticed", "listed again", "back",
};
}  // namespace

const char* PhaseName(Phase phase) {
    return kPhaseNames[static_cast<std::size_t>(phase)];
}

Phase PhaseAt(std::size_t index) {
    return static_cast<Phase>(index);
}

std::optional<std::int32_t> CycleTiming::PhaseMs(Phase phase) const {
    const std::int32_t ms = phaseMs[static_cast<std::size_t>(phase)];
    return ms < 0 ? std::nullopt : std::optional(ms);
}

void CycleTiming::Add(Phase phase, std::uint64_t fromMs, std::uint64_t toMs) {
    const std::uint64_t took = std::min<std::uint64_t>(toMs > fromMs ? toMs - fromMs : 0,
                                                       std::numeric_limits<std::int32_t>::max());
    std::int32_t& slot = phaseMs[static_cast<std::size_t>(phase)];
    slot = std::max(slot, static_cast<std::int32_t>(took));
}

void CycleTimings::Push(const CycleTiming& timing) {
    std::lock_guard lock(m_mutex);
    m_waiting.push_back(timing);
}

std::optional<CycleTiming> CycleTimings::Take() {
    std::lock_guard lock(m_mutex);
    if (m_waiting.empty()) return std::nullopt;
    CycleTiming timing = m_waiting.front();
    m_waiting.pop_front();
    return timing;
}

void CycleTimings::Clear() {
    std::lock_guard lock(m_mutex);
    m_waiting.clear();
}

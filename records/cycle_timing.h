// How long each phase of a cycle took, on the program clock, measured on the
// worker from the moment it asked to the moment the main dialog answered,
// and the cycle's own start and end. The worker hands each cycle's timing
// to the page through CycleTimings, ahead of the cycle's progress message.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

enum class Phase : std::uint8_t {
    kOpen,        // pressed to open
    kFirstFrame,  // open (or a bit-depth switch) to the first frame after it
    kCapture,     // capture asked to file saved
    kClose,       // pressed to close
    kSwitch,      // live resolution asked to confirmed
    kSnap,        // still asked to saved
    kRegion,      // region set to its capture saved
    kTrigger,     // trigger to its frame saved
    kLost,        // camera dropped to the program closing it as lost
    kListed,      // camera dropped to listed again
    kBack,        // camera dropped to its first frame after it was opened again
};
constexpr std::size_t kPhaseCount = 11;

// "open", "first frame", ...: the phase's name in the records.
const char* PhaseName(Phase phase);
Phase PhaseAt(std::size_t index);

struct CycleTiming {
    std::uint64_t startMs = 0;  // program clock
    std::uint64_t endMs = 0;
    // Per phase: the longest time it took in this cycle; -1 when not measured.
    std::array<std::int32_t, kPhaseCount> phaseMs{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    std::int64_t DurationMs() const { return static_cast<std::int64_t>(endMs - startMs); }
    std::optional<std::int32_t> PhaseMs(Phase phase) const;
    // Keeps the longer of what is there and `ms` (a cycle may switch or snap many times).
    void Add(Phase phase, std::uint64_t fromMs, std::uint64_t toMs);
};

// The worker's timings on their way to the page. The worker pushes a
// cycle's timing before it posts the cycle's progress; the page takes one
// for each progress message it counts.
class CycleTimings {
public:
    void Push(const CycleTiming& timing);
    std::optional<CycleTiming> Take();
    void Clear();

private:
    std::mutex m_mutex;
    std::deque<CycleTiming> m_waiting;
};

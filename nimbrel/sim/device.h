// One simulated camera on the bus: its model, the faults a test has set on it and
// the counters it keeps. Shared by the bus and the camera's open session; every
// member that changes is atomic.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "nimbrel/sim/camera_model.h"
#include "nimbrel/sim/camera_settings.h"
#include "nimbrel/sim/frame_desc.h"
#include "nimbrel/sim/simulation.h"

namespace nimbrel {

class Device {
public:
    explicit Device(CameraModel model) : m_model(std::move(model)) {}

    const CameraModel& Model() const { return m_model; }

    void SetFault(sim::Fault fault, bool on) {
        m_faults[static_cast<std::size_t>(fault)].store(on, std::memory_order_release);
    }
    bool HasFault(sim::Fault fault) const {
        return m_faults[static_cast<std::size_t>(fault)].load(std::memory_order_acquire);
    }
    void CoverLensFromOpen(unsigned ordinal) {
        m_coverFromOpen.store(ordinal, std::memory_order_release);
    }
    // Whether the session of the given open (1 = the first) sees a covered lens.
    bool LensCovered(unsigned openOrdinal) const {
        const unsigned from = m_coverFromOpen.load(std::memory_order_acquire);
        return HasFault(sim::Fault::LensCovered) || (from != 0 && openOrdinal >= from);
    }
    void FailOpens(unsigned count) { m_failOpens.store(count, std::memory_order_release); }

    // Sizes a misbehaving camera gives: frames made at a size other than the
    // stream's, a size query that answers something else, and the next still
    // replaced after its size was asked. Width and height are packed into one
    // atomic so that a reader never sees half of a change; 0 x 0 is "none".
    void MakeFramesOfSize(unsigned width, unsigned height) {
        m_frameSize.store(Pack(width, height), std::memory_order_release);
    }
    void ReportSize(unsigned width, unsigned height) {
        m_reportedSize.store(Pack(width, height), std::memory_order_release);
    }
    void ReplaceNextStillAfterQuery(unsigned width, unsigned height) {
        m_stillReplacement.store(Pack(width, height), std::memory_order_release);
    }
    std::optional<Resolution> FrameSize() const {
        return Unpack(m_frameSize.load(std::memory_order_acquire));
    }
    std::optional<Resolution> ReportedSize() const {
        return Unpack(m_reportedSize.load(std::memory_order_acquire));
    }
    // Uses up the replacement.
    std::optional<Resolution> TakeStillReplacement() {
        return Unpack(m_stillReplacement.exchange(0, std::memory_order_acq_rel));
    }
    // True when this open attempt is to fail; uses up one failure.
    bool TakeOpenFailure() {
        unsigned left = m_failOpens.load(std::memory_order_acquire);
        while (left > 0 &&
               !m_failOpens.compare_exchange_weak(left, left - 1, std::memory_order_acq_rel)) {
        }
        return left > 0;
    }

    // Counters; Count adds one.
    enum Counter {
        FramesMade,
        FramesPulled,
        FramesDropped,
        StillsMade,
        StillsDropped,
        Opens,
        Triggers,
        CounterCount
    };
    std::uint64_t Count(Counter c, std::uint64_t n = 1) {
        return m_counters[c].fetch_add(n, std::memory_order_acq_rel) + n;
    }
    sim::Counters ReadCounters() const {
        auto read = [this](Counter c) { return m_counters[c].load(std::memory_order_acquire); };
        return {read(FramesMade),    read(FramesPulled), read(FramesDropped), read(StillsMade),
                read(StillsDropped), read(Opens),        read(Triggers)};
    }

    // Every value an option was set to, in order, for tests that follow a
    // setting over time.
    void RecordOptionWrite(unsigned option, int value) {
        std::lock_guard lock(m_writesMutex);
        m_optionWrites.push_back({option, value});
    }
    std::vector<int> OptionWrites(unsigned option) const {
        std::lock_guard lock(m_writesMutex);
        std::vector<int> values;
        for (const auto& [o, v] : m_optionWrites) {
            if (o == option) values.push_back(v);
        }
        return values;
    }

    // The settings a replugged camera comes back with: those its session had,
    // or none (the model's) for a camera that loses them. The next open takes them.
    void KeepSettings(std::optional<CameraSettings> settings) {
        std::lock_guard lock(m_writesMutex);
        m_keptSettings = std::move(settings);
    }
    CameraSettings TakeStartSettings() {
        std::lock_guard lock(m_writesMutex);
        const CameraSettings start = m_keptSettings.value_or(CameraSettings::FromModel(m_model));
        m_keptSettings.reset();
        return start;
    }

    // A frozen sensor: the first frame or still made at its size, kept for
    // every later one of that size, across opens.
    FrameDesc Frozen(const FrameDesc& made) {
        std::lock_guard lock(m_writesMutex);
        const auto [it, first] = m_frozen.try_emplace(Pack(made.width, made.height), made);
        if (first) return made;
        FrameDesc again = it->second;
        again.frozenSeq = it->second.seq;
        again.seq = made.seq;
        again.timestampUs = made.timestampUs;
        again.incomplete = made.incomplete;
        return again;
    }

private:
    static std::uint64_t Pack(unsigned width, unsigned height) {
        return (std::uint64_t{width} << 32) | height;
    }
    static std::optional<Resolution> Unpack(std::uint64_t packed) {
        if (packed == 0) return std::nullopt;
        return Resolution{static_cast<unsigned>(packed >> 32),
                          static_cast<unsigned>(packed & 0xFFFFFFFFu)};
    }

    const CameraModel m_model;
    mutable std::mutex m_writesMutex;
    std::vector<std::pair<unsigned, int>> m_optionWrites;
    std::map<std::uint64_t, FrameDesc> m_frozen;   // by packed size; guarded by m_writesMutex
    std::optional<CameraSettings> m_keptSettings;  // guarded by m_writesMutex
    std::array<std::atomic<bool>, sim::kFaultCount> m_faults{};
    std::atomic<unsigned> m_coverFromOpen{0};
    std::atomic<unsigned> m_failOpens{0};
    std::atomic<std::uint64_t> m_frameSize{0};
    std::atomic<std::uint64_t> m_reportedSize{0};
    std::atomic<std::uint64_t> m_stillReplacement{0};
    std::array<std::atomic<std::uint64_t>, CounterCount> m_counters{};
};

}  // namespace nimbrel

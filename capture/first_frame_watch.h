// When the first live frame after a moment a worker names was pulled: the
// worker arms the watch, and the main dialog, at the next live frame it
// pulls, stores that frame's program time before it lowers the watch
// (release), so that a worker which sees it lowered reads the time. Each run
// has its own, so that runs side by side do not take each other's frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

class FirstFrameWatch {
public:
    // Worker: the next live frame pulled is the one to time.
    void Arm() { m_wanted.store(true, std::memory_order_release); }

    // Worker: that frame's program time once it was pulled; none while it is
    // still awaited, and the watch is then disarmed.
    std::optional<std::uint64_t> Take() {
        if (m_wanted.exchange(false, std::memory_order_acq_rel)) return std::nullopt;
        return m_frameMs.load(std::memory_order_acquire);
    }

    // Main dialog: a live frame was pulled at program time `nowMs`.
    void FramePulled(std::uint64_t nowMs) {
        if (!m_wanted.load(std::memory_order_acquire)) return;
        m_frameMs.store(nowMs, std::memory_order_release);
        m_wanted.store(false, std::memory_order_release);
    }

private:
    std::atomic<bool> m_wanted{false};
    std::atomic<std::uint64_t> m_frameMs{0};
};

// The simulated bus, one source of cameras: the cameras plugged, in their order,
// and the session each has open. Locks are released before any session is shut
// down or any event is posted.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "nimbrel/camera_source.h"
#include "nimbrel/delayed_actions.h"
#include "nimbrel/nimbrel.h"
#include "nimbrel/sim/device.h"
#include "nimbrel/sim/sim_camera_session.h"
#include "nimbrel/sim/simulation.h"

namespace nimbrel {

class SimCameraBus : public CameraSource {
public:
    static SimCameraBus& Instance();
    ~SimCameraBus() override;

    void List(std::vector<ListedCamera>& out) override;
    bool Knows(std::u16string_view id) override;
    std::shared_ptr<OpenCamera> Open(std::u16string_view id, HNimbrel handle) override;
    HRESULT Replug(std::u16string_view id) override;
    // Replug, the camera back after `returnMs` of program time.
    HRESULT ReplugReturningAfter(std::u16string_view id, unsigned returnMs);

    void Reset(sim::BenchContents contents);
    bool Plug(const CameraModel& model);
    bool Unplug(std::u16string_view id);
    bool Fail(std::u16string_view id, unsigned code);
    // Faults of the whole list, which the hub's enumeration carries out: a count
    // above NIMBREL_MAX (more cameras may then be plugged), and names and ids
    // that fill their fields with no terminator.
    void OverstateEnumeration(bool on) { m_overstate.store(on, std::memory_order_release); }
    void FillNamesWithoutTerminator(bool on) {
        m_unterminated.store(on, std::memory_order_release);
    }
    bool OverstatesEnumeration() const { return m_overstate.load(std::memory_order_acquire); }
    bool FillsNamesWithoutTerminator() const {
        return m_unterminated.load(std::memory_order_acquire);
    }
    // A camera known to the bus, plugged or waiting to come back from a replug.
    std::shared_ptr<Device> FindDevice(std::u16string_view id);

private:
    struct Slot {
        std::shared_ptr<Device> device;
        std::uint64_t order;  // place in the list, kept across a replug
        bool plugged = true;  // false while a replug keeps it away
        std::weak_ptr<SimCameraSession> open;
    };

    SimCameraBus();
    Slot* FindSlotLocked(std::u16string_view id);
    // Takes the slot's open session off the bus (its handle stays valid for Close).
    static std::shared_ptr<SimCameraSession> DetachOpenLocked(Slot& slot);
    static bool IsOpen(const Slot& slot);
    std::vector<std::shared_ptr<SimCameraSession>> DetachAllLocked();
    void PlugDefaultsLocked();
    bool PlugLocked(const CameraModel& model);

    std::mutex m_mutex;         // guards everything below
    std::vector<Slot> m_slots;  // sorted by order
    std::uint64_t m_nextOrder = 0;
    DelayedActions m_replugs;
    std::atomic<bool> m_overstate{false};
    std::atomic<bool> m_unterminated{false};
};

}  // namespace nimbrel

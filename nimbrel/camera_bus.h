// The simulated bus: the cameras plugged, in their order, and the registry of open
// handles. A handle is an opaque number that maps to a shared session, so a stale
// one is simply not found and is never dereferenced. Locks are released before any
// session is shut down or any event is posted.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nimbrel/camera_session.h"
#include "nimbrel/delayed_actions.h"
#include "nimbrel/device.h"
#include "nimbrel/nimbrel.h"
#include "nimbrel/simulation.h"

namespace nimbrel {

class CameraBus {
public:
    static CameraBus& Instance();
    ~CameraBus();

    unsigned Enumerate(CameraEntry entries[NIMBREL_MAX]);
    HNimbrel Open(std::u16string_view id);
    HRESULT Close(HNimbrel handle);
    HRESULT Replug(std::u16string_view id);
    std::shared_ptr<CameraSession> Find(HNimbrel handle);

    void Reset(sim::BenchContents contents);
    bool Plug(const CameraModel& model);
    bool Unplug(std::u16string_view id);
    bool Fail(std::u16string_view id, unsigned code);
    void OverstateEnumeration(bool on) { m_overstate.store(on, std::memory_order_release); }
    void FillNamesWithoutTerminator(bool on) { m_unterminated.store(on, std::memory_order_release); }
    // A camera known to the bus, plugged or waiting to come back from a replug.
    std::shared_ptr<Device> FindDevice(std::u16string_view id);

private:
    struct Slot {
        std::shared_ptr<Device> device;
        std::uint64_t order;      // place in the list, kept across a replug
        bool plugged = true;      // false while a replug keeps it away
        std::uintptr_t open = 0;  // handle of its open session, 0 when none
    };

    CameraBus();
    Slot* FindSlotLocked(std::u16string_view id);
    // Takes the slot's open session off the bus (its handle stays valid for Close).
    std::shared_ptr<CameraSession> DetachOpenLocked(Slot& slot);
    void PlugDefaultsLocked();
    bool PlugLocked(const CameraModel& model);

    std::mutex m_mutex;         // guards everything below
    std::vector<Slot> m_slots;  // sorted by order
    std::uint64_t m_nextOrder = 0;
    std::unordered_map<std::uintptr_t, std::shared_ptr<CameraSession>> m_sessions;
    std::uintptr_t m_nextHandle = 0x4E490000;
    DelayedActions m_replugs;
    std::atomic<bool> m_overstate{false};
    std::atomic<bool> m_unterminated{false};
};

}  // namespace nimbrel

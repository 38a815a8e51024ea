/*
 * Keeps simulated cameras in slots and maps handle numbers to the sessions opened on them. Open
 * ties a new session to a slot, Close removes it, and Replug, Unplug and Fail make an open session
 * report a loss. Slots and sessions change under one mutex; the shared pointers needed later are
 * copied out, and only after the unlock are the session and the event sink called. Methods named
 * Locked expect that mutex held, except during construction, when no other thread can reach the
 * bus.
 */
#include "nimbrel/camera_bus.h"

#include <algorithm>

#include "nimbrel/event_sink.h"
#include "nimbrel/status.h"

namespace nimbrel {

namespace {

constexpr std::uintptr_t kHandleStep = 0x10;

// Copies at most 63 units, so the last of the 64 is always filler. A 5-unit text is followed by 59
// zeros, or by 59 tildes and no terminator when `terminated` is false.
void CopyText(const std::u16string& text, char16_t (&field)[64], bool terminated) {
    std::fill(std::begin(field), std::end(field), terminated ? u'\0' : u'~');
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 63), field);
}

}  // namespace

CameraBus& CameraBus::Instance() {
    static CameraBus bus;
    return bus;
}

CameraBus::CameraBus() {
    // The sink is built first so that it outlives the bus, whose destructor stops
    // producers that may be posting.
    EventSink::Instance();
    PlugDefaultsLocked();
}

CameraBus::~CameraBus() {
    // A replug action still waiting would lock this mutex and touch the slots, so it is cancelled
    // and joined first.
    m_replugs.CancelAll();
    std::unordered_map<std::uintptr_t, std::shared_ptr<CameraSession>> sessions;
    {
        std::lock_guard lock(m_mutex);
        sessions.swap(m_sessions);
    }
    for (auto& [handle, session] : sessions) session->Shutdown();
}

void CameraBus::PlugDefaultsLocked() {
    PlugLocked(ColourFiveMegapixelModel());
    PlugLocked(FullHdModel());
}

bool CameraBus::PlugLocked(const CameraModel& model) {
    // The id search also sees cameras away for a replug, so their id stays taken.
    if (!model.IsValid() || FindSlotLocked(model.id)) return false;
    const auto plugged =
        std::count_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.plugged; });
    // Only plugged cameras count towards the limit, and the overstate switch lifts it so that
    // Enumerate can have more than NIMBREL_MAX to report.
    if (plugged >= NIMBREL_MAX && !m_overstate.load(std::memory_order_acquire)) return false;
    m_slots.push_back(Slot{std::make_shared<Device>(model), m_nextOrder++});
    return true;
}

// The pointer goes into the vector, so it holds only while the lock is kept and no slot is added
// or erased.
CameraBus::Slot* CameraBus::FindSlotLocked(std::u16string_view id) {
    auto it = std::find_if(m_slots.begin(), m_slots.end(),
                           [id](const Slot& s) { return s.device->Model().id == id; });
    return it == m_slots.end() ? nullptr : &*it;
}

std::shared_ptr<Device> CameraBus::FindDevice(std::u16string_view id) {
    std::lock_guard lock(m_mutex);
    Slot* slot = FindSlotLocked(id);
    return slot ? slot->device : nullptr;
}

std::shared_ptr<CameraSession> CameraBus::DetachOpenLocked(Slot& slot) {
    if (!slot.open) return nullptr;
    auto it = m_sessions.find(slot.open);
    // Only the slot forgets the handle; the session stays in the map, so the camera can be opened
    // again while the lost handle awaits its Close.
    slot.open = 0;
    return it == m_sessions.end() ? nullptr : it->second;
}

unsigned CameraBus::Enumerate(CameraEntry entries[NIMBREL_MAX]) {
    if (!entries) return 0;
    const bool overstate = m_overstate.load(std::memory_order_acquire);
    const bool terminated = !m_unterminated.load(std::memory_order_acquire);
    std::lock_guard lock(m_mutex);
    unsigned count = 0;
    for (const Slot& slot : m_slots) {
        if (!slot.plugged) continue;
        // Entries past NIMBREL_MAX are counted but not written. With NIMBREL_MAX + 2 cameras
        // plugged the result is NIMBREL_MAX + 2 when overstating; otherwise the loop stops at
        // NIMBREL_MAX.
        if (count < NIMBREL_MAX) {
            CameraEntry& e = entries[count];
            CopyText(slot.device->Model().name, e.displayname, terminated);
            CopyText(slot.device->Model().id, e.id, terminated);
            e.model = &slot.device->Model();
        } else if (!overstate) {
            break;
        }
        ++count;
    }
    return count;
}

HNimbrel CameraBus::Open(std::u16string_view id) {
    std::lock_guard lock(m_mutex);
    Slot* slot = FindSlotLocked(id);
    if (!slot || !slot->plugged || slot->open) return nullptr;
    if (slot->device->TakeOpenFailure()) return nullptr;
    const std::uintptr_t value = m_nextHandle;
    m_nextHandle += kHandleStep;  // never reused, so a stale handle stays dead
    const auto handle = reinterpret_cast<HNimbrel>(value);
    const auto ordinal = static_cast<unsigned>(slot->device->Count(Device::Opens));
    m_sessions.emplace(value, std::make_shared<CameraSession>(handle, slot->device, ordinal));
    slot->open = value;
    return handle;
}

HRESULT CameraBus::Close(HNimbrel handle) {
    const auto value = reinterpret_cast<std::uintptr_t>(handle);
    std::shared_ptr<CameraSession> session;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_sessions.find(value);
        if (it == m_sessions.end()) return kInvalidHandle;
        session = std::move(it->second);
        m_sessions.erase(it);
        // A session lost to a replug or unplug is already detached, so no slot matches and a newer
        // session on that camera is left alone.
        for (Slot& slot : m_slots) {
            if (slot.open == value) slot.open = 0;
        }
    }
    session->Shutdown();
    return S_OK;
}

std::shared_ptr<CameraSession> CameraBus::Find(HNimbrel handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == m_sessions.end() ? nullptr : it->second;
}

HRESULT CameraBus::Replug(std::u16string_view id) {
    std::shared_ptr<CameraSession> lost;
    // The view may not outlive this call, while the delayed action needs the id later.
    std::u16string key(id);
    {
        std::lock_guard lock(m_mutex);
        Slot* slot = FindSlotLocked(id);
        if (!slot || !slot->plugged) return E_INVALIDARG;
        slot->plugged = false;
        lost = DetachOpenLocked(*slot);
    }
    if (lost) lost->Lose(NIMBREL_EVENT_DISCONNECTED);
    EventSink::Instance().BroadcastDevicesChanged();
    m_replugs.RunAfter(sim::kReplugDelayMs, [this, key] {
        {
            std::lock_guard lock(m_mutex);
            Slot* slot = FindSlotLocked(key);
            if (!slot || slot->plugged) return;  // unplugged or reset meanwhile
            slot->plugged = true;
        }
        EventSink::Instance().BroadcastDevicesChanged();
    });
    return S_OK;
}

bool CameraBus::Unplug(std::u16string_view id) {
    std::shared_ptr<CameraSession> lost;
    {
        std::lock_guard lock(m_mutex);
        Slot* slot = FindSlotLocked(id);
        if (!slot || !slot->plugged) return false;
        // Detached before the erase, which would leave `slot` pointing at another camera or past
        // the end.
        lost = DetachOpenLocked(*slot);
        m_slots.erase(m_slots.begin() + (slot - m_slots.data()));
    }
    if (lost) lost->Lose(NIMBREL_EVENT_DISCONNECTED);
    EventSink::Instance().BroadcastDevicesChanged();
    return true;
}

bool CameraBus::Plug(const CameraModel& model) {
    {
        std::lock_guard lock(m_mutex);
        if (!PlugLocked(model)) return false;
    }
    EventSink::Instance().BroadcastDevicesChanged();
    return true;
}

bool CameraBus::Fail(std::u16string_view id, unsigned code) {
    if (code != NIMBREL_EVENT_ERROR && code != NIMBREL_EVENT_DISCONNECTED &&
        code != NIMBREL_EVENT_NOFRAMETIMEOUT) {
        return false;
    }
    std::shared_ptr<CameraSession> session;
    {
        std::lock_guard lock(m_mutex);
        Slot* slot = FindSlotLocked(id);
        if (!slot || !slot->open) return false;
        auto it = m_sessions.find(slot->open);
        if (it == m_sessions.end()) return false;
        session = it->second;
    }
    // The slot is not detached here: the camera stays listed, but it cannot be opened again until
    // the failed handle is closed.
    session->Lose(code);
    return true;
}

void CameraBus::Reset(sim::BenchContents contents) {
    // Done before the lock is taken, since a running replug action needs the same mutex and the
    // join would wait for ever.
    m_replugs.CancelAll();
    m_overstate.store(false, std::memory_order_release);
    m_unterminated.store(false, std::memory_order_release);
    std::unordered_map<std::uintptr_t, std::shared_ptr<CameraSession>> sessions;
    {
        std::lock_guard lock(m_mutex);
        sessions.swap(m_sessions);
        m_slots.clear();
        if (contents == sim::BenchContents::Default) PlugDefaultsLocked();
    }
    for (auto& [handle, session] : sessions) session->Shutdown();
}

}  // namespace nimbrel

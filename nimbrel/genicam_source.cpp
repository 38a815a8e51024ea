#include "nimbrel/genicam_source.h"

#include <arv.h>

#include <QString>
#include <algorithm>
#include <cstring>

#include "nimbrel/event_sink.h"
#include "nimbrel/genicam_session.h"
#include "nimbrel/simulation.h"
#include "platform/clock.h"

namespace nimbrel {

namespace {

constexpr const char* kFakeInterface = "Fake";
constexpr const char* kNetworkInterfaces[] = {"GigEVision", "USB3Vision"};

std::u16string Utf16(const char* text) {
    return text ? QString::fromUtf8(text).toStdU16String() : std::u16string();
}

std::u16string DisplayName(const char* vendor, const char* model, const char* deviceId) {
    std::u16string name = Utf16(vendor);
    const std::u16string modelName = Utf16(model);
    if (!name.empty() && !modelName.empty()) name += u' ';
    name += modelName;
    return name.empty() ? Utf16(deviceId) : name;
}

// Enables the interface when this build of Aravis has it.
void EnableInterface(const char* wanted) {
    for (unsigned i = 0; i < arv_get_n_interfaces(); ++i) {
        if (std::strcmp(arv_get_interface_id(i), wanted) == 0) arv_enable_interface(wanted);
    }
}

}  // namespace

GenicamSource::GenicamSource() = default;

GenicamSource::~GenicamSource() {
    m_replugs.CancelAll();
    StopPolling();
    std::vector<std::shared_ptr<GenicamSession>> open;
    {
        std::lock_guard lock(m_mutex);
        for (auto& [id, session] : m_open) {
            if (auto s = session.lock()) open.push_back(std::move(s));
        }
        m_open.clear();
    }
    for (auto& session : open) session->Shutdown();
}

void GenicamSource::StopPolling() {
    if (!m_poller.joinable()) return;
    m_stopPolling.store(true, std::memory_order_release);
    m_poller.join();
    m_stopPolling.store(false, std::memory_order_release);
}

void GenicamSource::Enable(bool network, bool fake) {
    StopPolling();
    m_replugs.CancelAll();  // a new choice starts with every camera listed
    {
        std::lock_guard lock(m_mutex);
        m_away.clear();
    }
    {
        std::lock_guard arv(m_arvMutex);
        // Every interface off first: Aravis starts with the network ones on.
        for (unsigned i = 0; i < arv_get_n_interfaces(); ++i) {
            arv_disable_interface(arv_get_interface_id(i));
        }
        if (fake) EnableInterface(kFakeInterface);
        if (network) {
            for (const char* name : kNetworkInterfaces) EnableInterface(name);
        }
        RefreshLocked();
    }
    if (network || fake) m_poller = std::thread(&GenicamSource::Poll, this);
}

void GenicamSource::Poll() {
    while (SleepUnlessAbandoned(kPollMs, m_stopPolling)) {
        std::lock_guard arv(m_arvMutex);
        RefreshLocked();
    }
}

void GenicamSource::RefreshLocked() {
    arv_update_device_list();
    std::vector<Found> found;
    for (unsigned i = 0; i < arv_get_n_devices(); ++i) {
        const char* deviceId = arv_get_device_id(i);
        if (!deviceId) continue;
        found.push_back({deviceId, Utf16(deviceId),
                         DisplayName(arv_get_device_vendor(i), arv_get_device_model(i), deviceId)});
    }
    std::vector<std::shared_ptr<GenicamSession>> left;
    bool changed;
    {
        std::lock_guard lock(m_mutex);
        changed = found != m_devices;
        m_devices = std::move(found);
        for (auto it = m_open.begin(); it != m_open.end();) {
            auto session = it->second.lock();
            if (session && FindLocked(it->first)) {
                ++it;
                continue;
            }
            if (session) left.push_back(std::move(session));
            it = m_open.erase(it);
        }
    }
    for (auto& session : left) session->Lose(NIMBREL_EVENT_DISCONNECTED);
    if (changed) EventSink::Instance().BroadcastDevicesChanged();
}

const GenicamSource::Found* GenicamSource::FindLocked(std::u16string_view id) const {
    auto it = std::find_if(m_devices.begin(), m_devices.end(),
                           [id](const Found& f) { return f.id == id; });
    return it == m_devices.end() ? nullptr : &*it;
}

void GenicamSource::List(std::vector<ListedCamera>& out) {
    std::lock_guard lock(m_mutex);
    for (const Found& f : m_devices) {
        if (!m_away.contains(f.id)) out.push_back({f.name, f.id, nullptr});
    }
}

bool GenicamSource::Knows(std::u16string_view id) {
    std::lock_guard lock(m_mutex);
    return FindLocked(id) != nullptr;
}

std::shared_ptr<OpenCamera> GenicamSource::Open(std::u16string_view id, HNimbrel handle) {
    std::lock_guard arv(m_arvMutex);
    std::string deviceId;
    {
        std::lock_guard lock(m_mutex);
        const Found* found = FindLocked(id);
        if (!found || m_away.contains(found->id)) return nullptr;
        for (auto& [openId, session] : m_open) {
            auto s = session.lock();
            if (openId == id && s && !s->Ended()) return nullptr;  // open already
        }
        deviceId = found->deviceId;
    }
    std::shared_ptr<GenicamSession> session = GenicamSession::Open(deviceId, handle);
    if (!session) return nullptr;
    std::lock_guard lock(m_mutex);
    std::erase_if(m_open, [id](const auto& entry) { return entry.first == id; });
    m_open.emplace_back(std::u16string(id), session);
    return session;
}

HRESULT GenicamSource::Replug(std::u16string_view id) {
    // A GenICam camera cannot be replugged from software: it leaves the list (an
    // open one is lost) and comes back after the simulated cameras' replug delay.
    std::shared_ptr<GenicamSession> lost;
    const std::u16string key(id);
    {
        std::lock_guard lock(m_mutex);
        if (!FindLocked(id) || m_away.contains(key)) return E_INVALIDARG;
        m_away.insert(key);
        for (auto& [openId, session] : m_open) {
            if (openId == id) lost = session.lock();
        }
    }
    if (lost) lost->Lose(NIMBREL_EVENT_DISCONNECTED);
    EventSink::Instance().BroadcastDevicesChanged();
    m_replugs.RunAfter(sim::kReplugDelayMs, [this, key] {
        {
            std::lock_guard lock(m_mutex);
            m_away.erase(key);
        }
        EventSink::Instance().BroadcastDevicesChanged();
    });
    return S_OK;
}

}  // namespace nimbrel

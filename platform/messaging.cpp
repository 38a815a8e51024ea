#include "platform/messaging.h"

#include <QCoreApplication>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/window_registry.h"

namespace {

struct RegistryEntry {
    MessageSink* sink;
    bool topLevel;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, RegistryEntry> windows;
    std::uintptr_t nextHandle = 0x100;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

HWND Register(MessageSink* sink, bool topLevel) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    const std::uintptr_t id = r.nextHandle++;  // never reused, so a stale handle stays dead
    r.windows.emplace(id, RegistryEntry{sink, topLevel});
    return reinterpret_cast<HWND>(id);
}

void Unregister(HWND handle) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.windows.erase(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace

PostedMessageEvent::PostedMessageEvent(UINT msg, WPARAM w, LPARAM l)
    : QEvent(EventType()), message(msg), wParam(w), lParam(l) {}

QEvent::Type PostedMessageEvent::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

MessageSink::MessageSink(Deliver deliver, bool topLevel, QObject* parent)
    : QObject(parent), m_deliver(std::move(deliver)), m_handle(Register(this, topLevel)) {}

MessageSink::~MessageSink() {
    Detach();
}

void MessageSink::Detach() {
    // Also orders every post made so far before Qt frees the pending events.
    if (m_handle) Unregister(m_handle);
    m_deliver = nullptr;
}

bool MessageSink::event(QEvent* e) {
    // Events of other threads were built under the registry's lock; taking it
    // here orders their construction before this thread reads (and Qt later
    // frees) them, in a way ThreadSanitizer can see through Qt's own queue.
    { std::lock_guard lock(TheRegistry().mutex); }
    if (e->type() != PostedMessageEvent::EventType()) return QObject::event(e);
    auto* posted = static_cast<PostedMessageEvent*>(e);
    if (m_deliver) m_deliver(posted->message, posted->wParam, posted->lParam);
    return true;
}

bool PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(reinterpret_cast<std::uintptr_t>(window));
    if (it == r.windows.end()) return false;
    // Thread-safe; the sink cannot be destroyed while we hold the lock.
    QCoreApplication::postEvent(it->second.sink, new PostedMessageEvent(message, wParam, lParam));
    return true;
}

void BroadcastDeviceChange(WPARAM eventType) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    for (auto& [id, entry] : r.windows) {
        if (entry.topLevel) {
            QCoreApplication::postEvent(entry.sink,
                                        new PostedMessageEvent(WM_DEVICECHANGE, eventType, 0));
        }
    }
}

bool IsWindow(HWND window) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.windows.count(reinterpret_cast<std::uintptr_t>(window)) != 0;
}

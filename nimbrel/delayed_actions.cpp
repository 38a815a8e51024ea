/*
 * Runs each action on its own thread after a delay, unless CancelAll wakes it first. CancelAll
 * joins the threads, so an action must not call it.
 */
#include "nimbrel/delayed_actions.h"

#include "platform/clock.h"

namespace nimbrel {

DelayedActions::~DelayedActions() {
    CancelAll();
}

void DelayedActions::RunAfter(std::uint32_t delayMs, std::function<void()> action) {
    std::lock_guard lock(m_mutex);
    JoinFinishedLocked();
    Pending& pending = m_pending.emplace_back();
    // The thread keeps a reference to its entry, which holds because list nodes stay put, even
    // through the swap in CancelAll.
    pending.thread = std::thread([this, &pending, delayMs, action = std::move(action)] {
        if (SleepUnlessAbandoned(delayMs, m_cancel)) action();
        pending.done.store(true, std::memory_order_release);
    });
}

void DelayedActions::CancelAll() {
    std::list<Pending> all;
    {
        std::lock_guard lock(m_mutex);
        all.swap(m_pending);
        RaiseAndWake(m_cancel);
    }
    for (Pending& p : all) p.thread.join();
    std::lock_guard lock(m_mutex);
    // Lowered only after the joins, so that the waiting threads have seen it.
    m_cancel.store(false, std::memory_order_release);
}

void DelayedActions::JoinFinishedLocked() {
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->done.load(std::memory_order_acquire)) {
            it->thread.join();
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace nimbrel

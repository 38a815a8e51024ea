// Runs actions after a delay of program time, each on a thread of its own, and can
// cancel the ones still waiting. The destructor cancels and waits for all.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace nimbrel {

class DelayedActions {
public:
    DelayedActions() = default;
    ~DelayedActions();
    DelayedActions(const DelayedActions&) = delete;
    DelayedActions& operator=(const DelayedActions&) = delete;

    void RunAfter(std::uint32_t delayMs, std::function<void()> action);
    // Drops the actions still waiting and waits for those running.
    void CancelAll();

private:
    struct Pending {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    void JoinFinishedLocked();

    std::mutex m_mutex;  // guards m_pending
    std::list<Pending> m_pending;
    std::atomic<bool> m_cancel{false};
};

}  // namespace nimbrel

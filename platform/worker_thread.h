// Worker threads with the start / wait / release roles of the platform.
#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/wintypes.h"

class WorkerThread {
public:
    using Function = unsigned (*)(void* argument);

    // Starts fn(argument) at once on a new thread (the _beginthreadex role).
    static std::unique_ptr<WorkerThread> Begin(Function fn, void* argument);

    ~WorkerThread();  // joins: a worker never outlives its handle
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Waits for the worker to end (the WaitForSingleObject(INFINITE) role).
    void Join();
    // True once the thread function has returned.
    bool HasEnded() const { return m_ended.load(std::memory_order_acquire); }
    unsigned ExitCode() const { return m_exitCode; }

private:
    WorkerThread() = default;
    std::thread m_thread;
    std::atomic<bool> m_ended{false};
    unsigned m_exitCode = 0;
};

using ThreadHandle = std::unique_ptr<WorkerThread>;

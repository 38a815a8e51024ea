/*
 * Runs one function on its own thread, owned by a handle that joins it.
 */
#include "platform/worker_thread.h"

std::unique_ptr<WorkerThread> WorkerThread::Begin(Function fn, void* argument) {
    std::unique_ptr<WorkerThread> worker(new WorkerThread);
    WorkerThread* self = worker.get();
    self->m_thread = std::thread([self, fn, argument] {
        self->m_exitCode = fn(argument);
        // Stored after the exit code, so a caller that sees HasEnded() true can read ExitCode().
        self->m_ended.store(true, std::memory_order_release);
    });
    return worker;
}

WorkerThread::~WorkerThread() {
    Join();
}

void WorkerThread::Join() {
    if (m_thread.joinable()) m_thread.join();
}

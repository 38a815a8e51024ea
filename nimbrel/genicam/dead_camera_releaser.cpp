#include "nimbrel/genicam/dead_camera_releaser.h"

#include <utility>

namespace nimbrel {

DeadCameraReleaser::~DeadCameraReleaser() {
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
    }
    m_queued.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void DeadCameraReleaser::Release(GObjectPtr<ArvStream> stream, GObjectPtr<ArvCamera> camera) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(stream), std::move(camera)});
        if (!m_worker.joinable()) m_worker = std::thread(&DeadCameraReleaser::Work, this);
    }
    m_queued.notify_one();
}

void DeadCameraReleaser::Work() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_queued.wait(lock, [&] { return m_ending || !m_queue.empty(); });
        if (m_queue.empty()) return;  // ending, and nothing left to let go of
        Lost lost = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        // The stream first: it ends its thread and says goodbye over the camera's
        // control channel, which the camera's release then closes.
        lost.stream.reset();
        lost.camera.reset();
        lock.lock();
    }
}

}  // namespace nimbrel

// Lets go of the Aravis objects of a camera that is known lost, on a thread of
// its own. A GigE Vision camera that vanished from the network never answers the
// goodbyes its stream and its control channel send on the way out, and each one
// waits out its timeouts: seconds that would otherwise block whoever closed it
// (in the main window, the user-interface thread). One worker, started by the
// first camera handed over; the destructor lets it finish what is queued (a
// program that ends waits at most for the release still under way) and joins it.
#pragma once

#include <arv.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "nimbrel/genicam/arv_ptr.h"

namespace nimbrel {

class DeadCameraReleaser {
public:
    DeadCameraReleaser() = default;
    ~DeadCameraReleaser();
    DeadCameraReleaser(const DeadCameraReleaser&) = delete;
    DeadCameraReleaser& operator=(const DeadCameraReleaser&) = delete;

    // Takes the last references of a lost camera's stream (may be null) and
    // camera, and lets go of them in that order, later, on the worker.
    void Release(GObjectPtr<ArvStream> stream, GObjectPtr<ArvCamera> camera);

private:
    struct Lost {
        GObjectPtr<ArvStream> stream;
        GObjectPtr<ArvCamera> camera;
    };
    void Work();

    std::mutex m_mutex;  // guards everything below
    std::condition_variable m_queued;
    std::deque<Lost> m_queue;
    bool m_ending = false;
    std::thread m_worker;  // started by the first Release
};

}  // namespace nimbrel

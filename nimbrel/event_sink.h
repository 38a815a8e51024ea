// Where the library's notifications go: camera events are posted to the window the
// camera streams to, device changes are broadcast to all top-level windows, and a
// test may watch both. Never called with a lock held.
#pragma once

#include <memory>
#include <mutex>

#include "nimbrel/observers.h"

namespace nimbrel {

class EventSink {
public:
    static EventSink& Instance();

    void PostCameraEvent(HNimbrel camera, HWND window, UINT message, WPARAM code);
    void BroadcastDevicesChanged();
    void SetObserver(EventObserver observer);
    void SetRoiObserver(RoiObserver observer);
    void NotifyRoi(HNimbrel camera, unsigned x, unsigned y, unsigned width, unsigned height);

private:
    void Notify(HNimbrel camera, HWND window, UINT message, WPARAM code);

    std::mutex m_mutex;
    std::shared_ptr<const EventObserver> m_observer;   // guarded by m_mutex
    std::shared_ptr<const RoiObserver> m_roiObserver;  // guarded by m_mutex
};

}  // namespace nimbrel

// Where an open camera's events go: the window and message given when its stream
// started. Set and read from any thread.
#pragma once

#include <mutex>
#include <vector>

#include "nimbrel/nimbrel.h"

namespace nimbrel {

class EventTarget {
public:
    explicit EventTarget(HNimbrel camera) : m_camera(camera) {}

    void Set(HWND window, UINT message);
    // Posts each code in order; nothing when no stream ever started (nobody to tell).
    void Post(const std::vector<WPARAM>& codes) const;

private:
    const HNimbrel m_camera;
    mutable std::mutex m_mutex;  // guards the two below
    HWND m_window = nullptr;
    UINT m_message = 0;
};

}  // namespace nimbrel

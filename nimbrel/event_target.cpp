/*
 * Copies the window and message under the lock as one pair and posts after unlocking, so a Set
 * made meanwhile changes where the next Post goes, not this one.
 */
#include "nimbrel/event_target.h"

#include "nimbrel/event_sink.h"

namespace nimbrel {

void EventTarget::Set(HWND window, UINT message) {
    std::lock_guard lock(m_mutex);
    m_window = window;
    m_message = message;
}

void EventTarget::Post(const std::vector<WPARAM>& codes) const {
    if (codes.empty()) return;
    HWND window;
    UINT message;
    {
        std::lock_guard lock(m_mutex);
        window = m_window;
        message = m_message;
    }
    if (!window) return;
    for (WPARAM code : codes)
        EventSink::Instance().PostCameraEvent(m_camera, window, message, code);
}

}  // namespace nimbrel

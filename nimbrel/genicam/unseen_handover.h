// Hand-overs through GLib's futex-based locks, which ThreadSanitizer cannot see:
// Aravis passes our signal data to its own threads that way. Marking the hand-over
// at both ends lets the sanitizer order what was written before it against what is
// read after it. Nothing in other builds.
#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace nimbrel {

// On the handing thread, after the data is written and before Aravis may pass it on.
inline void MarkHandedOver([[maybe_unused]] void* data) {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(data);
#endif
}

// On the receiving thread, before the data is read.
inline void MarkReceived([[maybe_unused]] void* data) {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(data);
#endif
}

}  // namespace nimbrel

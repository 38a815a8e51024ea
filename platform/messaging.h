// Posted window messages: the one queue of the user-interface thread.
#pragma once

#include "platform/wintypes.h"

// Queues the message for the window's user-interface thread and returns at once;
// callable from any thread. Messages are handled one at a time in the order they
// were posted, also inside modal loops. A window that no longer exists is not
// touched and the call returns false.
bool PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Posts WM_DEVICECHANGE with the given event type to every top-level window,
// as the system does when devices arrive or leave. Callable from any thread.
void BroadcastDeviceChange(WPARAM eventType);

// True while the window exists.
bool IsWindow(HWND window);

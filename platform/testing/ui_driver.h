// For tests: the hand on the controls (platform/control_driver.h), the Escape
// key, and the pumps that wait for what a test expects to happen.
#pragma once

#include <QString>
#include <functional>

#include "platform/control_driver.h"

class CWnd;

namespace ui {

bool PressEscape(CWnd& window);

// Handles queued messages until `done` holds or `timeoutMs` of real time pass.
// Between messages it sleeps; a posted message wakes it at once, and it looks
// at `done` again every few milliseconds for what no message announces.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 20000);
// Handles queued messages for `ms` of real time. Proves nothing about what did
// not happen: wait for HandlePosted or for an amount of program time instead.
void Pump(int ms);
// Handles every message posted before the call: a marker posted now is handled
// after all of them. Messages their handling posts may still be queued.
void HandlePosted();
// Handles queued messages for `ms` of program time, then what was posted by then.
void PumpProgramTime(unsigned ms);

}  // namespace ui

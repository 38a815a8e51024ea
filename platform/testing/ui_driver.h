// Drives windows the way a person at the bench would: presses buttons, types
// into edits, picks list items and drags sliders by control id. For tests.
#pragma once

#include <QString>
#include <functional>

class CWnd;

namespace ui {

// Each returns false (and does nothing) when the control is missing, hidden or disabled.
bool Click(CWnd& window, int id);
bool Type(CWnd& window, int id, const QString& text);  // replaces the text, keystroke by keystroke
bool Select(CWnd& window, int id, int index);           // a drop-down list choice
bool DragSlider(CWnd& window, int id, int position);    // thumb held down and moved
bool ReleaseSlider(CWnd& window, int id);
bool PressCloseBox(CWnd& window);                       // the title bar's close box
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

// Runs `inside` once the next modal loop (dialog, sheet or message box) is
// running, with that loop's window (null for a message box).
void RunInNextModalLoop(std::function<void(CWnd* modal)> inside);

}  // namespace ui

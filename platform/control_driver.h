// Works controls the way a person at the bench would: presses buttons, types
// into edits, picks list items and drags sliders by control id. Unattended
// runs drive the real dialogs with it, and so do the tests.
#pragma once

#include <QString>
#include <functional>

class CWnd;

namespace ui {

// Each returns false (and does nothing) when the control is missing, hidden or disabled.
bool Click(CWnd& window, int id);
bool Type(CWnd& window, int id, const QString& text);  // replaces the text, keystroke by keystroke
bool Select(CWnd& window, int id, int index);          // a drop-down list choice
bool DragSlider(CWnd& window, int id, int position);   // thumb held down and moved
bool ReleaseSlider(CWnd& window, int id);
bool PressCloseBox(CWnd& window);  // the title bar's close box

// Runs `inside` once the next modal loop (dialog, sheet or message box) is
// running, with that loop's window (null for a message box).
void RunInNextModalLoop(std::function<void(CWnd* modal)> inside);

}  // namespace ui

// The open camera and the camera table, shared by the whole program.
#pragma once

#include <QString>
#include <atomic>

#include "nimbrel/nimbrel.h"

// The open camera; null while none is open. Written only by the main dialog on
// the user-interface thread; read by the settings pages and the test workers.
extern std::atomic<HNimbrel> g_hCamera;
extern CameraEntry g_devices[NIMBREL_MAX];  // filled by the last enumeration
extern int g_deviceCount;                   // valid entries in g_devices (0 to 16)

// What the rest of the program asks of the main dialog, answered by the
// dialog itself (app/main_dialog_access.cpp).

// The main dialog's window, for pages that only post to it; null while
// there is no main dialog.
HWND MainDialogWindow();

// The display name and id of the camera the main dialog has open; empty
// strings while none is open. User-interface thread.
struct OpenCameraNames {
    QString name;
    QString id;
};
OpenCameraNames NamesOfOpenCamera();
// Whether "Auto Replug when error" is checked. User-interface thread.
bool AutoReplugChecked();

// The current open camera, as seen by any thread.
inline HNimbrel CurrentCamera() {
    return g_hCamera.load(std::memory_order_acquire);
}

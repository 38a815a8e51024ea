#include "camera/camera_globals.h"

#include "app/quorvane_dlg.h"
#include "resources/resource.h"

std::atomic<HNimbrel> g_hCamera{nullptr};
CameraEntry g_devices[NIMBREL_MAX] = {};
int g_deviceCount = 0;
CQuorvaneDlg* g_pMainDlg = nullptr;

HWND MainDialogWindow() {
    return g_pMainDlg ? g_pMainDlg->GetSafeHwnd() : nullptr;
}

OpenCameraNames NamesOfOpenCamera() {
    if (!g_pMainDlg) return {};
    return {g_pMainDlg->OpenCameraName(), g_pMainDlg->OpenCameraId()};
}

bool AutoReplugChecked() {
    return g_pMainDlg && g_pMainDlg->IsDlgButtonChecked(IDC_AUTO_REPLUG) == BST_CHECKED;
}

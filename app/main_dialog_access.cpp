// The main dialog's answers to what the pages, workers and runner ask of it.
#include "app/main_dialog_access.h"

#include "app/quorvane_dlg.h"
#include "camera/camera_globals.h"
#include "resources/resource.h"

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

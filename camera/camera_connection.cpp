// The main dialog's camera work: listing, opening and closing, the live stream,
// camera events, recovery from a lost camera, the test threads' requests and
// the preview.
#include <new>

#include "app/quorvane_dlg.h"
#include "app/resource.h"
#include "camera/camera_globals.h"
#include "capture/coordination.h"
#include "platform/clock.h"
#include "platform/messaging.h"
#include "settings/setting_property_sheet.h"

namespace {

// The list and g_devices are filled in the same order, so the selected position is the table
// index. With three cameras, 0 to 2 give an entry, while -1 (nothing selected) and 3 give null.
// The pointer is into the table itself, whose contents the next enumeration overwrites.
const CameraEntry* SelectedEntry(const CQuorvaneDlg& dlg) {
    const int sel = dlg.ComboGetCurSel(IDC_CAMERA_LIST);
    if (sel < 0 || sel >= g_deviceCount) return nullptr;
    return &g_devices[sel];
}

// Posts rather than sends, so the camera event is finished without waiting for the page to
// refresh.
void PostToPage(CPropertyPage* page, UINT message) {
    if (page && page->HasWindow()) PostMessageW(page->GetSafeHwnd(), message, 0, 0);
}

}  // namespace

// Rebuilds the table and the list together and selects by id, as positions can shift when a camera
// comes or goes. CloseCamera leaves m_strCameraId alone, so the camera opened last is found again:
// if it moved from position 0 to 1, sel becomes 1. An unknown id falls back to the first entry.
void CQuorvaneDlg::EnumerateCameras() {
    g_deviceCount = static_cast<int>(Nimbrel_EnumV2(g_devices));
    ComboResetContent(IDC_CAMERA_LIST);
    int sel = 0;
    for (int i = 0; i < g_deviceCount; ++i) {
        ComboAddString(IDC_CAMERA_LIST, QString::fromStdU16String(g_devices[i].displayname));
        if (m_strCameraId == g_devices[i].id) sel = i;
    }
    if (g_deviceCount > 0) ComboSetCurSel(IDC_CAMERA_LIST, sel);
    UpdateButtons();
}

// Works as a toggle whose state is the button's caption, so each path that closes the camera must
// also call ShowClosed, or the next call would close instead of open. A failed open returns before
// the caption changes.
void CQuorvaneDlg::OnBnClickedOpen() {
    if (GetDlgItemText(IDC_OPEN) == QStringLiteral("Open")) {
        if (g_deviceCount <= 0) return;
        const CameraEntry* entry = SelectedEntry(*this);
        if (!entry) return;
        m_strCameraId = entry->id;
        m_strCameraName = entry->displayname;
        const HNimbrel camera = Nimbrel_Open(m_strCameraId.c_str());
        if (!camera) return;
        // Has to come before StartLiveStream, which gets the handle through CurrentCamera.
        g_hCamera.store(camera, std::memory_order_release);
        StartLiveStream();
        SetDlgItemText(IDC_OPEN, QStringLiteral("Close"));
        UpdateTitle();
        UpdateButtons();
        return;
    }
    CloseCamera();
    ShowClosed();
}

void CQuorvaneDlg::ShowClosed() {
    SetDlgItemText(IDC_OPEN, QStringLiteral("Open"));
    SetWindowText(QString());
    UpdateButtons();
}

// Can be called with no camera open; it then only drops the buffer. The caption and title are left
// to ShowClosed.
void CQuorvaneDlg::CloseCamera() {
    if (const HNimbrel camera = CurrentCamera()) {
        Nimbrel_Close(camera);
        g_hCamera.store(nullptr, std::memory_order_release);
    }
    m_pFrameBuffer.reset();
}

// Needs an open camera that is not streaming. The buffer is sized for the live size now set, so a
// change of size has to come through here again.
void CQuorvaneDlg::StartLiveStream() {
    int width = 0;
    int height = 0;
    const HNimbrel camera = CurrentCamera();
    Nimbrel_get_Size(camera, &width, &height);
    m_bmpHeader.biWidth = width;
    m_bmpHeader.biHeight = height;
    m_bmpHeader.biSizeImage = static_cast<DWORD>(DibStride(width) * static_cast<std::size_t>(height));
    // Free the old buffer first so the two never need memory at once. A buffer
    // that cannot be had leaves the stream running with nothing pulled or drawn.
    m_pFrameBuffer.reset();
    m_pFrameBuffer.reset(new (std::nothrow) std::uint8_t[m_bmpHeader.biSizeImage]);
    // The last frame's size belonged to the old buffer and must not be used with the new one.
    m_lastFrame = FrameInfo{};
    Nimbrel_StartPullModeWithWndMsg(camera, GetSafeHwnd(), WM_CAMERA_EVENT);
}

LRESULT CQuorvaneDlg::OnCameraEvent(WPARAM code, LPARAM) {
    switch (code) {
        case NIMBREL_EVENT_EXPOSURE:
            if (m_pSettingSheet) PostToPage(m_pSettingSheet->GetExposureGainPage(), WM_EXPO_CHANGED);
            break;
        case NIMBREL_EVENT_TEMPTINT:
            if (m_pSettingSheet) PostToPage(m_pSettingSheet->GetWhiteBalancePage(), WM_TEMPTINT_CHANGED);
            break;
        case NIMBREL_EVENT_IMAGE:
            OnImageEvent();
            break;
        case NIMBREL_EVENT_STILLIMAGE:
            OnStillImageEvent();
            break;
        case NIMBREL_EVENT_ERROR:
        case NIMBREL_EVENT_DISCONNECTED:
        case NIMBREL_EVENT_NOFRAMETIMEOUT:
            OnCameraLost();
            break;
        default:
            break;
    }
    return 0;
}

// The camera is closed before the replug, and the caption returns to "Open" at the end.
// OnDeviceChange relies on both: it reopens only while no camera is open, and OnBnClickedOpen
// opens only under that caption.
void CQuorvaneDlg::OnCameraLost() {
    CloseCamera();
    if (IsDlgButtonChecked(IDC_AUTO_REPLUG) == BST_CHECKED) OnBnClickedReplug();
    ShowClosed();
}

void CQuorvaneDlg::OnBnClickedReplug() {
    if (g_deviceCount <= 0) return;
    if (const CameraEntry* entry = SelectedEntry(*this)) Nimbrel_Replug(entry->id);
}

LRESULT CQuorvaneDlg::OnDeviceChange(WPARAM eventType, LPARAM) {
    if (eventType != DBT_DEVNODES_CHANGED) return 0;
    EnumerateCameras();
    // OnBnClickedOpen is a toggle, so without the check for an open camera any device change would
    // close the one in use.
    if (IsDlgButtonChecked(IDC_AUTO_REPLUG) == BST_CHECKED && !CurrentCamera() &&
        g_deviceCount > 0) {
        Sleep(1500);  // give the camera time to settle before it is opened again
        OnBnClickedOpen();
    }
    return 0;
}

// The flag tells the waiting thread that the request was handled, not that a camera is now open:
// an open that fails sets it too.
LRESULT CQuorvaneDlg::OnReqToggle(WPARAM, LPARAM) {
    OnBnClickedOpen();
    g_toggleDone.store(true, std::memory_order_release);
    return 0;
}

// On failure g_resolutionDone stays unset, so a waiting thread does not take the size as changed.
// Asking for the size already set, say index 0 when current is 0, skips the restart but still
// reports done.
LRESULT CQuorvaneDlg::OnReqResolution(WPARAM index, LPARAM) {
    const HNimbrel camera = CurrentCamera();
    if (!camera) return -1;
    unsigned current = 0;
    if (Nimbrel_get_eSize(camera, &current) < 0) return -1;
    if (current != static_cast<unsigned>(index)) {
        // The stream must be stopped first, since StartLiveStream replaces the buffer and starts
        // it again at the new size.
        if (Nimbrel_Stop(camera) < 0) return -1;
        Nimbrel_put_eSize(camera, static_cast<unsigned>(index));
        StartLiveStream();
        UpdateTitle();
    }
    g_resolutionDone.store(true, std::memory_order_release);
    return 0;
}

void CQuorvaneDlg::DrawPreview() {
    if (!m_pFrameBuffer) return;
    // Each frame is drawn at its own size: a region of interest is smaller
    // than the live size and is drawn whole.
    BITMAPINFOHEADER header = m_bmpHeader;
    header.biWidth = static_cast<LONG>(m_lastFrame.width);
    header.biHeight = static_cast<LONG>(m_lastFrame.height);
    // biSizeImage is the size the buffer was allocated with. A frame of the full live size needs
    // exactly that many bytes and is drawn; one row more and it is skipped.
    if (DibStride(header.biWidth) * static_cast<std::size_t>(header.biHeight) > m_bmpHeader.biSizeImage) {
        return;  // never read past the buffer
    }
    StretchDIBitsToControl(IDC_PREVIEW, m_pFrameBuffer.get(), header);
}

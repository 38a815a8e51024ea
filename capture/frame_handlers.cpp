// What the main dialog does with each live frame and still: serve the request
// a test is waiting for, judge the frame, save it, or draw it.
#include <memory>
#include <new>

#include "app/quorvane_dlg.h"
#include "camera/camera_globals.h"
#include "capture/black_frame.h"
#include "capture/capture_names.h"
#include "capture/coordination.h"
#include "capture/image_writer.h"
#include "platform/localtime.h"

namespace {

BITMAPINFOHEADER HeaderFor(std::uint32_t width, std::uint32_t height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = static_cast<LONG>(width);
    header.biHeight = static_cast<LONG>(height);
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = static_cast<DWORD>(DibStride(header.biWidth) * height);
    return header;
}

bool Save(const std::string& path, const void* bits, const BITMAPINFOHEADER& header) {
    if (SaveImageFile(path, bits, header)) return true;
    g_failedSaveCount.fetch_add(1, std::memory_order_acq_rel);
    return false;
}

}  // namespace

void CQuorvaneDlg::OnImageEvent() {
    const HNimbrel camera = CurrentCamera();
    if (!m_pFrameBuffer) return;  // nothing to pull into
    FrameInfo info{};
    if (Nimbrel_PullImageV2(camera, m_pFrameBuffer.get(), 24, &info) < 0) return;
    m_lastFrame = info;
    const BITMAPINFOHEADER frameHeader = HeaderFor(info.width, info.height);
    if (frameHeader.biSizeImage > m_bmpHeader.biSizeImage) return;  // never trust a frame past the buffer

    if (g_roiTestActive.load(std::memory_order_acquire) &&
        g_roiCaptureRequest.load(std::memory_order_acquire)) {
        unsigned x = 0, y = 0, width = 0, height = 0;
        Nimbrel_get_Roi(camera, &x, &y, &width, &height);
        if (info.width != width || info.height != height) return;  // a frame of the old size
        const SYSTEMTIME now = GetLocalTime();
        const int n = g_roiCaptureCount++;
        Save(JoinOutputPath(g_outputDir, FormatCaptureName(n, static_cast<int>(width),
                                                           static_cast<int>(height), now)),
             m_pFrameBuffer.get(), frameHeader);
        g_roiCaptureRequest.store(false, std::memory_order_release);
        g_roiCaptureDone.store(true, std::memory_order_release);
        return;
    }

    if (g_triggerTestActive.load(std::memory_order_acquire)) {
        const SYSTEMTIME now = GetLocalTime();
        // Two frames handled within one millisecond must not share a file.
        if (Save(UniqueCapturePath(JoinOutputPath(g_outputDir, FormatTriggerName(now))),
                 m_pFrameBuffer.get(), frameHeader)) {
            g_triggerFramesSaved.fetch_add(1, std::memory_order_acq_rel);
        }
        return;
    }

    if (g_captureRequest.load(std::memory_order_acquire)) {
        int width = 0;
        int height = 0;
        Nimbrel_get_Size(camera, &width, &height);
        const SYSTEMTIME now = GetLocalTime();
        const int index = g_captureIndex.load(std::memory_order_acquire);
        Save(JoinOutputPath(g_outputDir, FormatCaptureName(index, width, height, now)),
             m_pFrameBuffer.get(), frameHeader);
        if (g_blackCheck.load(std::memory_order_acquire)) {
            g_blackFrame.store(IsBlackFrame(m_pFrameBuffer.get(), frameHeader),
                               std::memory_order_release);
        }
        g_captureRequest.store(false, std::memory_order_release);
        return;
    }

    DrawPreview();
}

void CQuorvaneDlg::OnStillImageEvent() {
    const HNimbrel camera = CurrentCamera();
    FrameInfo info{};
    if (Nimbrel_PullStillImageV2(camera, nullptr, 24, &info) < 0) return;
    const BITMAPINFOHEADER header = HeaderFor(info.width, info.height);
    // A still that cannot get a buffer is neither pulled nor saved.
    std::unique_ptr<std::uint8_t[]> still(new (std::nothrow) std::uint8_t[header.biSizeImage]);
    if (!still) return;
    if (Nimbrel_PullStillImage(camera, still.get(), 24, nullptr, nullptr) < 0) return;

    if (g_stillForTest.load(std::memory_order_acquire)) {
        int width = 0;
        int height = 0;
        Nimbrel_get_Size(camera, &width, &height);
        const int index = g_captureIndex.load(std::memory_order_acquire);
        Save(JoinOutputPath(g_outputDir, FormatTestStillName(index, width, height,
                                                         static_cast<int>(info.width),
                                                         static_cast<int>(info.height))),
             still.get(), header);
        g_stillDone.store(true, std::memory_order_release);
        return;
    }

    // A manual snap never replaces a file an earlier run left.
    g_snapCount = NextFreeSnapNumber(g_snapCount);
    Save(FormatSnapName(g_snapCount), still.get(), header);
}

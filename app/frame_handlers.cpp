// The main dialog's part in each live frame and still: pull it into the
// dialog's buffer through the frame router, and draw what no test wanted or
// tell the user of a snapshot that could not be saved.
#include <QDir>

#include "app/quorvane_dlg.h"
#include "camera/camera_globals.h"
#include "capture/frame_router.h"
#include "platform/message_box.h"

void CQuorvaneDlg::OnImageEvent() {
    if (!m_pFrameBuffer) return;  // nothing to pull into
    const FrameRouter::LiveFrame frame =
        FrameRouter(CurrentCamera()).TakeLiveFrame(m_pFrameBuffer.get(), m_bmpHeader.biSizeImage);
    if (!frame.pulled) return;
    m_lastFrame = frame.info;
    if (frame.preview) DrawPreview();
}

void CQuorvaneDlg::OnStillImageEvent() {
    // A manual snap that cannot be written is the user's own to know about at
    // once; no test counts it.
    const FrameRouter::Still still = FrameRouter(CurrentCamera()).TakeStill();
    if (!still.unsavedSnap) return;
    AfxMessageBox(
        QString("The snapshot could not be saved as %1.")
            .arg(QDir::current().absoluteFilePath(QString::fromStdString(*still.unsavedSnap))),
        MB_OK);
}

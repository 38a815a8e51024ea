// The preview control: a static drawn as a black frame that shows the last
// frame stretched over its whole area. Painting happens only in paintEvent.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/wintypes.h"

class PreviewSurface : public QWidget {
public:
    explicit PreviewSurface(QWidget* parent);

    // Stretches the bitmap over the control and schedules a repaint.
    void Stretch(const void* bits, const BITMAPINFOHEADER& header);
    // Fills the control black, as when no camera delivers.
    void Clear();
    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

/*
 * Holds the last frame as an image of the control's size and draws it when Qt asks. Stretch and
 * Clear change the image and only schedule the painting; a bitmap that is not 24-bit and bottom-up
 * leaves the previous picture standing.
 */
#include "platform/preview_surface.h"

#include <QPainter>

#include "platform/stretch.h"

PreviewSurface::PreviewSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PreviewSurface::Stretch(const void* bits, const BITMAPINFOHEADER& header) {
    if (!bits || header.biBitCount != 24 || header.biWidth <= 0 || header.biHeight <= 0) return;
    if (m_image.size() != size()) m_image = QImage(size(), QImage::Format_RGB32);
    if (m_image.isNull()) return;
    StretchSource source{static_cast<const std::uint8_t*>(bits), header.biWidth, header.biHeight,
                         DibStride(header.biWidth)};
    StretchTarget target{reinterpret_cast<std::uint32_t*>(m_image.bits()), m_image.width(),
                         m_image.height(), static_cast<std::size_t>(m_image.bytesPerLine() / 4)};
    StretchBottomUpBgr(source, target);
    update();
}

void PreviewSurface::Clear() {
    if (m_image.size() != size()) m_image = QImage(size(), QImage::Format_RGB32);
    m_image.fill(Qt::black);
    update();
}

void PreviewSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_image.isNull()) {
        painter.drawImage(0, 0, m_image);
        return;
    }
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's size, hence the -1: a control 100
    // wide is framed from column 0 to 99.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

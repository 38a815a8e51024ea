#include "platform/dialog_template.h"

#include <QFontMetrics>

QFont DialogFont() {
    QFont font(QStringLiteral("DejaVu Sans Condensed"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::PreferDefault);
    return font;
}

QSize DialogBaseUnits() {
    static const QSize units = [] {
        const QFontMetrics metrics(DialogFont());
        const int letters = metrics.horizontalAdvance(
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        return QSize((letters / 26 + 1) / 2, metrics.height());
    }();
    return units;
}

int DluToPixelsX(int dlu) {
    return (dlu * DialogBaseUnits().width() + 2) / 4;
}
int DluToPixelsY(int dlu) {
    return (dlu * DialogBaseUnits().height() + 4) / 8;
}

QRect DluRectToPixels(int x, int y, int cx, int cy) {
    const int left = DluToPixelsX(x);
    const int top = DluToPixelsY(y);
    return QRect(left, top, DluToPixelsX(x + cx) - left, DluToPixelsY(y + cy) - top);
}

#include "platform/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <climits>

#include "platform/preview_surface.h"

namespace {

QWidget* MakeWidget(const DialogControl& c, QWidget* parent) {
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    switch (c.kind) {
        case ControlKind::PushButton:
            return new QPushButton(text, parent);
        case ControlKind::AutoCheckBox:
            return new QCheckBox(text, parent);
        case ControlKind::AutoRadioButton: {
            auto* radio = new QRadioButton(text, parent);
            radio->setAutoExclusive(false);  // groups are managed by the window
            return radio;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(text, parent);
            // Digits only: an integer validator would let "+5" and "1,234" through.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]*")), edit));
            return edit;
        }
        case ControlKind::Static: {
            auto* label = new QLabel(text, parent);
            label->setAlignment(((c.style & kAlignRight) ? Qt::AlignRight : Qt::AlignLeft) |
                                Qt::AlignTop);
            return label;
        }
        case ControlKind::BlackFrame:
            return new PreviewSurface(parent);
        case ControlKind::DropDownList:
            return new QComboBox(parent);
        case ControlKind::Slider: {
            auto* slider = new QSlider(Qt::Horizontal, parent);
            slider->setTickPosition(QSlider::NoTicks);
            slider->setRange(0, 100);
            return slider;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            return bar;
        }
    }
    return nullptr;
}

}  // namespace

QWidget* CreateControl(const DialogControl& c, QWidget* parent) {
    QWidget* w = MakeWidget(c, parent);
    QRect rect = DluRectToPixels(c.x, c.y, c.cx, c.cy);
    if (c.kind == ControlKind::DropDownList) {
        // The template's height is that of the dropped list; the closed box is one line.
        rect.setHeight(w->sizeHint().height());
    }
    w->setGeometry(rect);
    w->setFont(DialogFont());
    // Controls that only show something (text, the preview, a progress bar)
    // take the focus only when their template gives them a tab stop.
    const bool display = c.kind == ControlKind::Static || c.kind == ControlKind::BlackFrame ||
                         c.kind == ControlKind::ProgressBar;
    w->setFocusPolicy((c.style & kTabStop) || !display ? Qt::StrongFocus : Qt::NoFocus);
    return w;
}

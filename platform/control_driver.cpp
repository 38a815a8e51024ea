#include "platform/control_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>

#include "platform/modal_stack.h"
#include "platform/wnd.h"

namespace ui {
namespace {

// Only what is not hidden and is enabled responds to a hand.
QWidget* Usable(CWnd& window, int id) {
    QWidget* w = window.GetDlgItem(id);
    if (!w || w->isHidden() || !w->isEnabled()) return nullptr;
    return w;
}

}  // namespace

bool Click(CWnd& window, int id) {
    auto* button = qobject_cast<QAbstractButton*>(Usable(window, id));
    if (!button) return false;
    button->click();
    return true;
}

bool Type(CWnd& window, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(Usable(window, id));
    if (!edit || edit->isReadOnly()) return false;
    edit->selectAll();
    edit->del();
    for (const QChar ch : text) {
        // Goes through the edit's validator, as a keystroke would.
        QString candidate = edit->text();
        candidate.insert(edit->cursorPosition(), ch);
        int pos = edit->cursorPosition() + 1;
        if (edit->validator() &&
            edit->validator()->validate(candidate, pos) == QValidator::Invalid) {
            continue;
        }
        edit->insert(QString(ch));
    }
    return true;
}

bool Select(CWnd& window, int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(Usable(window, id));
    if (!combo || index < 0 || index >= combo->count()) return false;
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    return true;
}

bool DragSlider(CWnd& window, int id, int position) {
    auto* slider = qobject_cast<QSlider*>(Usable(window, id));
    if (!slider) return false;
    slider->setSliderDown(true);
    slider->setSliderPosition(position);
    return true;
}

bool ReleaseSlider(CWnd& window, int id) {
    auto* slider = qobject_cast<QSlider*>(window.GetDlgItem(id));
    if (!slider || !slider->isSliderDown()) return false;
    slider->setSliderDown(false);
    return true;
}

bool PressCloseBox(CWnd& window) {
    if (!window.Widget()) return false;
    return window.Widget()->close();
}

void RunInNextModalLoop(std::function<void(CWnd* modal)> inside) {
    QTimer::singleShot(0, qApp, [inside = std::move(inside)] { inside(ActiveModal()); });
}

}  // namespace ui

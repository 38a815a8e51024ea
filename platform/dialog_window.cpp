#include "platform/dialog_window.h"

#include <QCloseEvent>

#include "platform/wnd.h"

DialogWindow::DialogWindow(CWnd* owner) : m_owner(owner) {}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // The window decides through its WM_CLOSE handling whether and how it ends.
    event->ignore();
    m_owner->SendMessage(WM_CLOSE);
}

void DialogWindow::reject() {
    m_owner->SendMessage(WM_CLOSE);
}

/*
 * Shows a window either modelessly or in a nested Qt event loop. Both paths build it only if none
 * exists and run OnInitDialog before showing it; DoModal keeps it on the modal stack exactly while
 * the loop runs.
 */
#include "platform/modal_window.h"

#include "platform/dialog_window.h"
#include "platform/modal_stack.h"

QWidget* CModalWindow::MakeTopLevelWindow(const QString& caption) {
    auto* window = new DialogWindow(this);
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window->setFont(DialogFont());
    window->setWindowTitle(caption);
    AttachWindow(window, /*topLevel=*/true);
    return window;
}

bool CModalWindow::Create() {
    if (!HasWindow()) CreateTopLevelWindow();
    OnInitDialog();
    Widget()->show();
    return true;
}

int CModalWindow::DoModal() {
    if (!HasWindow()) CreateTopLevelWindow();
    OnInitDialog();
    auto* window = static_cast<QDialog*>(Widget());
    PushModal(this);
    const int result = window->exec();
    PopModal(this);
    return result;
}

void CModalWindow::EndDialog(int result) {
    if (auto* window = static_cast<QDialog*>(Widget())) {
        // The value given to done is what exec, and so DoModal, returns.
        window->done(result);
        window->hide();
    }
}

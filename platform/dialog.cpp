#include "platform/dialog.h"

#include "platform/dialog_window.h"
#include "platform/modal_stack.h"

CDialog::CDialog(const DialogTemplate& dialogTemplate) : m_template(dialogTemplate) {}

CDialog::~CDialog() { DestroyWindow(); }

void CDialog::CreateWindow() {
    auto* window = new DialogWindow(this);
    window->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window->setFont(DialogFont());
    window->setFixedSize(DluToPixelsX(m_template.cx), DluToPixelsY(m_template.cy));
    window->setWindowTitle(QString::fromUtf8(m_template.caption));
    AttachWindow(window, /*topLevel=*/true);
    BuildControls(m_template);
}

bool CDialog::Create() {
    if (!HasWindow()) CreateWindow();
    OnInitDialog();
    Widget()->show();
    return true;
}

int CDialog::DoModal() {
    if (!HasWindow()) CreateWindow();
    OnInitDialog();
    auto* window = static_cast<QDialog*>(Widget());
    PushModal(this);
    const int result = window->exec();
    PopModal(this);
    return result;
}

void CDialog::EndDialog(int result) {
    if (auto* window = static_cast<QDialog*>(Widget())) {
        window->done(result);
        window->hide();
    }
}

void CDialog::OnClose() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        OnClose();
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

#include "platform/dialog.h"

CDialog::CDialog(const DialogTemplate& dialogTemplate) : m_template(dialogTemplate) {}

CDialog::~CDialog() {
    DestroyWindow();
}

void CDialog::CreateTopLevelWindow() {
    QWidget* window = MakeTopLevelWindow(QString::fromUtf8(m_template.caption));
    window->setFixedSize(DluToPixelsX(m_template.cx), DluToPixelsY(m_template.cy));
    BuildControls(m_template);
}

void CDialog::OnClose() {
    EndDialog(IDCANCEL);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        OnClose();
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

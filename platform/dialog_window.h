// The Qt window of a CDialog: routes the close box and Escape to WM_CLOSE.
#pragma once

#include <QDialog>

class CWnd;

class DialogWindow : public QDialog {
public:
    explicit DialogWindow(CWnd* owner);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    CWnd* m_owner;
};

// A dialog built from a numbered template, run modally or shown modelessly.
#pragma once

#include <QDialog>

#include "platform/wnd.h"

class DialogWindow;

class CDialog : public CWnd {
public:
    explicit CDialog(const DialogTemplate& dialogTemplate);
    ~CDialog() override;

    // Creates the window, runs OnInitDialog and shows it without a modal loop.
    bool Create();
    // Creates the window and runs its modal loop until EndDialog; returns its result.
    int DoModal();
    void EndDialog(int result);

    const DialogTemplate& Template() const { return m_template; }

    virtual BOOL OnInitDialog() { return TRUE; }

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The default close: ends the dialog.
    void OnClose();

private:
    friend class DialogWindow;
    void CreateWindow();

    const DialogTemplate& m_template;
};

// The extended dialog of the platform's class library: the same as CDialog here.
using CDialogEx = CDialog;

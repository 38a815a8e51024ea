// A dialog built from a numbered template, run modally or shown modelessly.
#pragma once

#include "platform/modal_window.h"

class CDialog : public CModalWindow {
public:
    explicit CDialog(const DialogTemplate& dialogTemplate);
    ~CDialog() override;

    const DialogTemplate& Template() const { return m_template; }

protected:
    void CreateTopLevelWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The default close: ends the dialog.
    void OnClose();

private:
    const DialogTemplate& m_template;
};

// The extended dialog of the platform's class library: the same as CDialog here.
using CDialogEx = CDialog;

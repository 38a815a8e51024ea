// A top-level window that runs modally or is shown modelessly: the common part
// of dialogs and property sheets.
#pragma once

#include <QString>

#include "platform/wnd.h"

class CModalWindow : public CWnd {
public:
    // Creates the window, runs OnInitDialog and shows it without a modal loop.
    bool Create();
    // Creates the window and runs its modal loop until EndDialog; returns its result.
    int DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog() { return TRUE; }

protected:
    // Builds the window (through MakeTopLevelWindow) and its contents.
    virtual void CreateTopLevelWindow() = 0;
    // A fixed-size top-level window with a title bar and a close box, attached to this object.
    QWidget* MakeTopLevelWindow(const QString& caption);
};

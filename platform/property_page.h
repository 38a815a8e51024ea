// A page of a property sheet, built from its template the first time its tab
// is selected; its tab shows the template's caption.
#pragma once

#include "platform/wnd.h"

class CPropertySheet;

class CPropertyPage : public CWnd {
public:
    explicit CPropertyPage(const DialogTemplate& dialogTemplate);
    ~CPropertyPage() override;

    const DialogTemplate& Template() const { return m_template; }
    CPropertySheet* GetSheet() const { return m_sheet; }

    virtual BOOL OnInitDialog() { return TRUE; }

    // Creates the page's window inside `container` and runs OnInitDialog.
    void CreatePage(QWidget* container);
    // Destroys the page's window (the sheet closing); the object stays.
    void DestroyPage() { DestroyWindow(); }

private:
    friend class CPropertySheet;
    const DialogTemplate& m_template;
    CPropertySheet* m_sheet = nullptr;
};

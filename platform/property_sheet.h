// A modal property sheet: a caption, pages in tab order (each created on its
// first showing), no OK, Cancel, Apply or Help button, and a Close item (the
// close box, Escape, the window manager's close) that pages may disable.
#pragma once

#include <QString>
#include <vector>

#include "platform/modal_window.h"
#include "platform/property_page.h"

class QTabWidget;

class CPropertySheet : public CModalWindow {
public:
    explicit CPropertySheet(const QString& caption, CWnd* parent = nullptr, int selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const { return m_pages.at(static_cast<std::size_t>(index)); }

    void SetActivePage(int index);
    int GetActiveIndex() const;
    QString GetTabCaption(int index) const;

    // The Close item of the sheet's system menu.
    void EnableCloseItem(bool enable) { m_closeEnabled = enable; }
    bool IsCloseItemEnabled() const { return m_closeEnabled; }

protected:
    void CreateTopLevelWindow() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowPage(int index);

    QString m_caption;
    int m_startPage;
    std::vector<CPropertyPage*> m_pages;  // owned by the derived sheet
    QTabWidget* m_tabs = nullptr;
    bool m_closeEnabled = true;
};

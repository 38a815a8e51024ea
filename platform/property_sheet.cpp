/*
 * Lays out one empty tab per page, all sized for the largest template, and fills a tab with its
 * page's window when it is first shown. Pages must be added before the window is built, since the
 * tabs are made only then.
 */
#include "platform/property_sheet.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

CPropertySheet::CPropertySheet(const QString& caption, CWnd*, int selectPage)
    : m_caption(caption), m_startPage(selectPage) {}

// The derived sheet deletes its pages (and with them their windows) first.
CPropertySheet::~CPropertySheet() {
    DestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    page->m_sheet = this;
    m_pages.push_back(page);
}

void CPropertySheet::CreateTopLevelWindow() {
    QWidget* window = MakeTopLevelWindow(m_caption);

    m_tabs = new QTabWidget(window);
    m_tabs->setFont(DialogFont());
    int width = 0;
    int height = 0;
    for (CPropertyPage* page : m_pages) {
        const DialogTemplate& t = page->Template();
        width = std::max(width, DluToPixelsX(t.cx));
        height = std::max(height, DluToPixelsY(t.cy));
        // A caption is shown as it stands: "&" marks no shortcut here.
        m_tabs->addTab(new QWidget,
                       QString::fromUtf8(t.caption).replace('&', QStringLiteral("&&")));
    }
    // Every tab stays in view: the sheet is at least as wide as its tab row.
    width = std::max(width, m_tabs->tabBar()->sizeHint().width());
    for (int i = 0; i < m_tabs->count(); ++i) m_tabs->widget(i)->setMinimumSize(width, height);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(DluToPixelsX(4), DluToPixelsY(4), DluToPixelsX(4), DluToPixelsY(4));
    layout->addWidget(m_tabs);
    window->setFixedSize(window->sizeHint());

    QObject::connect(m_tabs, &QTabWidget::currentChanged, window,
                     [this](int index) { ShowPage(index); });
    // With three pages a start of 5 becomes 2 and -1 becomes 0. The inner max keeps the upper
    // bound at 0 for a sheet without pages, as clamp needs ordered bounds.
    const int start = std::clamp(m_startPage, 0, std::max(0, GetPageCount() - 1));
    m_tabs->setCurrentIndex(start);
    // Tab 0 is already current after the first addTab, so selecting it emits no signal and its
    // page must be made here. For another tab the signal has made the page and this call does
    // nothing.
    ShowPage(start);
}

void CPropertySheet::ShowPage(int index) {
    if (index < 0 || index >= GetPageCount()) return;
    m_pages[static_cast<std::size_t>(index)]->CreatePage(m_tabs->widget(index));
}

void CPropertySheet::SetActivePage(int index) {
    if (m_tabs) m_tabs->setCurrentIndex(index);
}

int CPropertySheet::GetActiveIndex() const {
    return m_tabs ? m_tabs->currentIndex() : -1;
}

QString CPropertySheet::GetTabCaption(int index) const {
    return m_tabs ? m_tabs->tabText(index).replace(QStringLiteral("&&"), QStringLiteral("&"))
                  : QString();
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // The message ends here either way: a disabled Close item leaves the sheet open, an
        // enabled one makes DoModal return IDCANCEL.
        if (m_closeEnabled) EndDialog(IDCANCEL);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

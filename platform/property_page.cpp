/*
 * Builds a page's window from its template inside the given container and runs OnInitDialog last,
 * when the controls exist; while the window lives, further CreatePage calls do nothing.
 */
#include "platform/property_page.h"

#include <QVBoxLayout>

CPropertyPage::CPropertyPage(const DialogTemplate& dialogTemplate) : m_template(dialogTemplate) {}

CPropertyPage::~CPropertyPage() {
    DestroyWindow();
}

void CPropertyPage::CreatePage(QWidget* container) {
    if (HasWindow()) return;
    auto* page = new QWidget(container);
    page->setFont(DialogFont());
    page->setFixedSize(DluToPixelsX(m_template.cx), DluToPixelsY(m_template.cy));
    AttachWindow(page, /*topLevel=*/false);
    BuildControls(m_template);
    page->show();
    OnInitDialog();
}

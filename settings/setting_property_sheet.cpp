#include "settings/setting_property_sheet.h"

CSettingPropertySheet::CSettingPropertySheet(const QString& caption, CWnd* parent, int selectPage)
    : CPropertySheet(caption, parent, selectPage),
      m_pPreviewSnapPage(std::make_unique<CPreviewSnapPropertyPage>()),
      m_pExposureGainPage(std::make_unique<CExposureGainPropertyPage>()),
      m_pWhiteBalancePage(std::make_unique<CWhiteBalancePropertyPage>()),
      m_pSamplingPage(std::make_unique<CSamplingPropertyPage>()),
      m_pBitDepthPage(std::make_unique<CBitDepthPropertyPage>()) {
    // Tab order; each tab takes its page's caption.
    AddPage(m_pPreviewSnapPage.get());
    AddPage(m_pExposureGainPage.get());
    AddPage(m_pWhiteBalancePage.get());
    AddPage(m_pSamplingPage.get());
    AddPage(m_pBitDepthPage.get());
}

// The pages and their windows go first; the sheet's own window after them.
CSettingPropertySheet::~CSettingPropertySheet() = default;

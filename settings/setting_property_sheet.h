// The "Settings" sheet: five pages that change the open camera at once. It has
// nothing to apply or undo and is closed by its close box.
#pragma once

#include <memory>

#include "platform/property_sheet.h"
#include "settings/bit_depth_property_page.h"
#include "settings/exposure_gain_property_page.h"
#include "settings/preview_snap_property_page.h"
#include "settings/sampling_property_page.h"
#include "settings/white_balance_property_page.h"

class CSettingPropertySheet : public CPropertySheet {
public:
    CSettingPropertySheet(const QString& caption, CWnd* parent = nullptr, int selectPage = 0);
    ~CSettingPropertySheet() override;

    // The pages that follow the camera's own changes; the main dialog posts
    // them WM_EXPO_CHANGED and WM_TEMPTINT_CHANGED once their windows exist.
    CExposureGainPropertyPage* GetExposureGainPage() const { return m_pExposureGainPage.get(); }
    CWhiteBalancePropertyPage* GetWhiteBalancePage() const { return m_pWhiteBalancePage.get(); }

private:
    std::unique_ptr<CPreviewSnapPropertyPage> m_pPreviewSnapPage;
    std::unique_ptr<CExposureGainPropertyPage> m_pExposureGainPage;
    std::unique_ptr<CWhiteBalancePropertyPage> m_pWhiteBalancePage;
    std::unique_ptr<CSamplingPropertyPage> m_pSamplingPage;
    std::unique_ptr<CBitDepthPropertyPage> m_pBitDepthPage;
};

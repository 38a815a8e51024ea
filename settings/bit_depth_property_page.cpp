#include "settings/bit_depth_property_page.h"

#include "camera/camera_globals.h"
#include "resources/dialog_resources.h"
#include "resources/resource.h"

CBitDepthPropertyPage::CBitDepthPropertyPage() : CPropertyPage(GetDialogTemplate(IDD_BITDEPTH)) {}

CBitDepthPropertyPage::~CBitDepthPropertyPage() = default;

const MessageMap* CBitDepthPropertyPage::GetMessageMap() const {
    static const MessageMap map(
        nullptr, {
                     OnBnClicked(IDC_BITDEPTH_8, &CBitDepthPropertyPage::OnBnClickedBitDepth),
                     OnBnClicked(IDC_BITDEPTH_HIGH, &CBitDepthPropertyPage::OnBnClickedBitDepth),
                 });
    return &map;
}

void CBitDepthPropertyPage::DoDataExchange(bool toControls) {
    if (toControls) {
        // An index outside the group checks neither button.
        CheckRadioButton(IDC_BITDEPTH_8, IDC_BITDEPTH_HIGH, IDC_BITDEPTH_8 + m_nBitDepth);
        return;
    }
    const int checked = GetCheckedRadioButton(IDC_BITDEPTH_8, IDC_BITDEPTH_HIGH);
    m_nBitDepth = checked ? checked - IDC_BITDEPTH_8 : -1;
}

BOOL CBitDepthPropertyPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    DoDataExchange(true);
    if (!CurrentCamera()) return TRUE;

    const HRESULT bits = Nimbrel_get_MaxBitDepth(CurrentCamera());
    if (bits > 8) {
        ShowDlgItem(IDC_BITDEPTH_HIGH, true);
        SetDlgItemText(IDC_BITDEPTH_HIGH, QString::asprintf("%d bits", static_cast<int>(bits)));
    } else {
        ShowDlgItem(IDC_BITDEPTH_HIGH, false);
    }
    m_nBitDepth = 0;
    Nimbrel_get_Option(CurrentCamera(), NIMBREL_OPTION_BITDEPTH, &m_nBitDepth);
    DoDataExchange(true);
    return TRUE;
}

void CBitDepthPropertyPage::OnBnClickedBitDepth() {
    DoDataExchange(false);
    Nimbrel_put_Option(CurrentCamera(), NIMBREL_OPTION_BITDEPTH, m_nBitDepth);
}

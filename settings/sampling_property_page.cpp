#include "settings/sampling_property_page.h"

#include "camera/camera_globals.h"
#include "resources/dialog_resources.h"
#include "resources/resource.h"

namespace {

constexpr int kBin = 0;
constexpr int kSkip = 1;

}  // namespace

CSamplingPropertyPage::CSamplingPropertyPage() : CPropertyPage(GetDialogTemplate(IDD_SAMPLING)) {}

CSamplingPropertyPage::~CSamplingPropertyPage() = default;

const MessageMap* CSamplingPropertyPage::GetMessageMap() const {
    static const MessageMap map(nullptr,
                                {
                                    OnBnClicked(IDC_BIN, &CSamplingPropertyPage::OnBnClickedBin),
                                    OnBnClicked(IDC_SKIP, &CSamplingPropertyPage::OnBnClickedSkip),
                                });
    return &map;
}

BOOL CSamplingPropertyPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    int mode = kBin;
    const HRESULT status = Nimbrel_get_Mode(CurrentCamera(), &mode);
    if (status == E_NOTIMPL) {
        // The camera has no choice of sampling: nothing to show or change.
        EnableDlgItem(IDC_BIN, false);
        EnableDlgItem(IDC_SKIP, false);
        CheckRadioButton(IDC_BIN, IDC_SKIP, 0);
        return TRUE;
    }
    // Any other failure leaves mode 0, "Bin".
    const int checked = mode == kBin ? IDC_BIN : mode == kSkip ? IDC_SKIP : 0;
    CheckRadioButton(IDC_BIN, IDC_SKIP, checked);
    return TRUE;
}

// A click writes even when the button was already checked.
void CSamplingPropertyPage::OnBnClickedBin() {
    Nimbrel_put_Mode(CurrentCamera(), kBin);
}

void CSamplingPropertyPage::OnBnClickedSkip() {
    Nimbrel_put_Mode(CurrentCamera(), kSkip);
}

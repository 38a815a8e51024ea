#include "camtests/roi_test_page.h"

#include "app/dialog_resources.h"
#include "app/resource.h"

CROITestPropertyPage::CROITestPropertyPage() : CPropertyPage(GetDialogTemplate(IDD_ROI_TEST)) {}

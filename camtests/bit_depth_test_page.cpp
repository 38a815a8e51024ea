#include "camtests/bit_depth_test_page.h"

#include "app/dialog_resources.h"
#include "app/resource.h"

CBitDepthTestPropertyPage::CBitDepthTestPropertyPage()
    : CPropertyPage(GetDialogTemplate(IDD_BITDEPTH_TEST)) {}

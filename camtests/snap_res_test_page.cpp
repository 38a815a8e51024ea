#include "camtests/snap_res_test_page.h"

#include "app/dialog_resources.h"
#include "app/resource.h"

CSnapResTestPropertyPage::CSnapResTestPropertyPage()
    : CPropertyPage(GetDialogTemplate(IDD_SNAPRES_TEST)) {}

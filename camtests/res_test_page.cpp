#include "camtests/res_test_page.h"

#include "app/dialog_resources.h"
#include "app/resource.h"

CResTestPropertyPage::CResTestPropertyPage() : CPropertyPage(GetDialogTemplate(IDD_RES_TEST)) {}

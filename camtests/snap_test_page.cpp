#include "camtests/snap_test_page.h"

#include "app/dialog_resources.h"
#include "app/resource.h"

CSnapTestPropertyPage::CSnapTestPropertyPage() : CPropertyPage(GetDialogTemplate(IDD_SNAP_TEST)) {}

#include "camtests/trigger_test_page.h"

#include "app/dialog_resources.h"
#include "app/resource.h"

CTriggerTestPropertyPage::CTriggerTestPropertyPage()
    : CPropertyPage(GetDialogTemplate(IDD_TRIGGER_TEST)) {}

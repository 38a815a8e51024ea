// "Trigger Test": shows its page; its test is not built yet.
#pragma once

#include "platform/property_page.h"

class CTriggerTestPropertyPage : public CPropertyPage {
public:
    CTriggerTestPropertyPage();
};

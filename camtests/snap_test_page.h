// "Still Snap Test": shows its page; its test is not built yet.
#pragma once

#include "platform/property_page.h"

class CSnapTestPropertyPage : public CPropertyPage {
public:
    CSnapTestPropertyPage();
};

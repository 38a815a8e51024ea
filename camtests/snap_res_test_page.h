// "Still Snap & Resolution Test": shows its page; its test is not built yet.
#pragma once

#include "platform/property_page.h"

class CSnapResTestPropertyPage : public CPropertyPage {
public:
    CSnapResTestPropertyPage();
};

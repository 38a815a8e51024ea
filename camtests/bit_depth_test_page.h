// "Bitdepth Test": shows its page; its test is not built yet.
#pragma once

#include "platform/property_page.h"

class CBitDepthTestPropertyPage : public CPropertyPage {
public:
    CBitDepthTestPropertyPage();
};

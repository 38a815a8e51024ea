// "Trigger Test": puts the camera into software trigger mode and fires
// Times triggers, Interval ms apart, while the main dialog saves every frame
// that arrives; the box says when fewer frames were saved than triggers fired.
#pragma once

#include "camtests/test_page.h"

class CTriggerTestPropertyPage : public CTestPage {
public:
    CTriggerTestPropertyPage();
    // What the page is made of, without making one.
    static const TestPageData& PageData();
};

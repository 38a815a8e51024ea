// "Open/Close Test": closes and reopens the camera, saves and judges the
// first frame after each reopening, and stops at the first black one.
#pragma once

#include "camtests/test_page.h"

class COpenCloseTestPropertyPage : public CTestPage {
public:
    COpenCloseTestPropertyPage();
    // What the page is made of, without making one.
    static const TestPageData& PageData();
};

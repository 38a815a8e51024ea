// "Recovery Test": does the camera come back after it drops? Each cycle
// drops the camera, times its return and captures one frame into a folder
// named after the test and its start. Times = how many drops.
#pragma once

#include "camtests/test_page.h"

class CRecoveryTestPropertyPage : public CTestPage {
public:
    CRecoveryTestPropertyPage();
    // What the page is made of, without making one.
    static const TestPageData& PageData();
};

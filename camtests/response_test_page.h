// "Response Test": does each setting act on the picture? Each cycle sweeps
// exposure and gain and moves the white balance, measuring the picture's
// level after every change and saving one capture per step into a folder
// named after the test and its start. Times = how many sweeps.
#pragma once

#include "camtests/test_page.h"

class CResponseTestPropertyPage : public CTestPage {
public:
    CResponseTestPropertyPage();
    // What the page is made of, without making one.
    static const TestPageData& PageData();
};

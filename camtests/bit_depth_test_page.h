// "Bitdepth Test": switches the camera's bit depth to its other value and
// back once a cycle while the live picture goes on. No folder, no files.
#pragma once

#include "camtests/test_page.h"

class CBitDepthTestPropertyPage : public CTestPage {
public:
    CBitDepthTestPropertyPage();
    // What the page is made of, without making one.
    static const TestPageData& PageData();
};

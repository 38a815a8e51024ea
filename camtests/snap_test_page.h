// "Still Snap Test": snaps one still at every still resolution, cycle after
// cycle, and leaves one file per still in the run's folder.
#pragma once

#include "camtests/test_page.h"

class CSnapTestPropertyPage : public CTestPage {
public:
    CSnapTestPropertyPage();
    // What the page is made of, without making one.
    static const TestPageData& PageData();
};

// "ROI Test": walks the region of interest through a grid of sizes shrinking
// from the full frame, keeps one frame of each, and shows the run on a bar.
// The worker ends the run; Stop and the end bring back the full frame.
#pragma once

#include "camtests/test_page.h"

class CROITestPropertyPage : public CTestPage {
public:
    CROITestPropertyPage();
    // What the page is made of, without making one.
    static const TestPageData& PageData();

    LRESULT OnRoiTestDone(WPARAM run, LPARAM lParam) { return OnWorkerDone(run, lParam); }

protected:
    const MessageMap* GetMessageMap() const override { return &m_roiMessageMap; }

private:
    const MessageMap m_roiMessageMap;  // the done message under its own name, then the pattern's
};

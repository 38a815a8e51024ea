#include "camtests/open_close_test_page.h"

#include "app/resource.h"
#include "camtests/open_close_test_thread.h"
#include "capture/coordination.h"

namespace {

void RaiseOpenCloseFlags() {
    g_blackCheck.store(true, std::memory_order_release);
    g_blackFrame.store(false, std::memory_order_release);  // an old verdict must not end this run
}

const TestPageData kOpenCloseTest{
    .templateNumber = IDD_OPENCLOSE_TEST,
    .timesEditId = 1040,
    .startButtonId = 1041,
    .progressLabelId = 1042,
    .progressMessage = WM_OPENCLOSE_PROGRESS,
    .folderName = "OpenCloseTest",
    .completionText = "Open/close test completed.",
    .endsOnBlackFrame = true,
    .raiseFlags = &RaiseOpenCloseFlags,
    .lowerFlags = nullptr,  // both black-frame flags keep their values
    .lowersAfterBox = false,
    .worker = &OpenCloseTestThread,
};

}  // namespace

COpenCloseTestPropertyPage::COpenCloseTestPropertyPage() : CTestPage(kOpenCloseTest) {}

#include "camtests/bit_depth_test_page.h"

#include "camtests/bit_depth_test_thread.h"
#include "capture/coordination.h"
#include "resources/resource.h"

namespace {

void StartBitDepthRun(TestRun&) {
    g_blackCheck.store(false, std::memory_order_release);
}

const TestPageData kBitDepthTest{
    .templateNumber = IDD_BITDEPTH_TEST,
    .inputs = {{IDC_BITDEPTH_TIMES, InputRole::kTimes, InputRule::kPositive}},
    .startButtonId = IDC_BITDEPTH_START,
    .progress = {.labelId = IDC_BITDEPTH_PROGRESS},
    .progressMessage = WM_BITDEPTH_PROGRESS,
    .doneMessage = 0,
    .end = RunEnd::kAfterTimes,
    .folderName = nullptr,
    .completionText = "Bitdepth test completed.",
    .endsOnBlackFrame = false,
    .hooks = {.start = &StartBitDepthRun},
    .cycle = &BitDepthTestThread,
    .captures = std::nullopt,  // saves nothing
};

}  // namespace

const TestPageData& CBitDepthTestPropertyPage::PageData() {
    return kBitDepthTest;
}

CBitDepthTestPropertyPage::CBitDepthTestPropertyPage() : CTestPage(kBitDepthTest) {}

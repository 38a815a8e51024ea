#include "camtests/snap_res_test_page.h"

#include "camtests/snap_res_test_thread.h"
#include "camtests/still_runs.h"
#include "resources/resource.h"

namespace {

const TestPageData kSnapResTest{
    .templateNumber = IDD_SNAPRES_TEST,
    .inputs = {{IDC_SNAPRES_TIMES, InputRole::kTimes, InputRule::kPositive}},
    .startButtonId = IDC_SNAPRES_START,
    .progress = {.labelId = IDC_SNAPRES_PROGRESS},
    .progressMessage = WM_SNAP_PROGRESS,
    .doneMessage = 0,
    .end = RunEnd::kAfterTimes,
    .folderName = "SnapResTest",
    .completionText = "Snap and resolution test completed.",
    .endsOnBlackFrame = false,
    .hooks = {.start = &StartStillRun,
              .stop = &EndStillRun,
              .end = &EndStillRun,
              .extraLines = &MissingStillsLines,
              .notes = &NoStillSizesLines,
              .nothingTested = &NoStillSnapped},
    .cycle = &SnapResTestThread,
    .captures = CapturePurpose::kTestStill,
};

}  // namespace

const TestPageData& CSnapResTestPropertyPage::PageData() {
    return kSnapResTest;
}

CSnapResTestPropertyPage::CSnapResTestPropertyPage() : CTestPage(kSnapResTest) {}

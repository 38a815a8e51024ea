#include "camtests/snap_test_page.h"

#include "camtests/snap_test_thread.h"
#include "camtests/still_runs.h"
#include "resources/resource.h"

namespace {

const TestPageData kSnapTest{
    .templateNumber = IDD_SNAP_TEST,
    .inputs = {{IDC_SNAP_TIMES, InputRole::kTimes, InputRule::kPositive}},
    .startButtonId = IDC_SNAP_START,
    .progress = {.labelId = IDC_SNAP_PROGRESS},
    .progressMessage = WM_SNAP_PROGRESS,
    .doneMessage = 0,
    .end = RunEnd::kAfterTimes,
    .folderName = "SnapTest",
    .completionText = "Snap test completed.",
    .endsOnBlackFrame = false,
    .hooks = {.start = &StartStillRun,
              .stop = &EndStillRun,
              .end = &EndStillRun,
              .extraLines = &MissingStillsLines,
              .notes = &NoStillSizesLines,
              .nothingTested = &NoStillSnapped},
    .cycle = &SnapTestThread,
    .captures = CapturePurpose::kTestStill,
};

}  // namespace

const TestPageData& CSnapTestPropertyPage::PageData() {
    return kSnapTest;
}

CSnapTestPropertyPage::CSnapTestPropertyPage() : CTestPage(kSnapTest) {}

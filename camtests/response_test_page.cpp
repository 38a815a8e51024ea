#include "camtests/response_test_page.h"

#include "camtests/completion_text.h"
#include "camtests/response_findings.h"
#include "camtests/response_test_thread.h"
#include "capture/coordination.h"
#include "resources/resource.h"

namespace {

void StartResponseRun(TestRun&) {
    g_blackCheck.store(false, std::memory_order_release);
    CurrentResponseFindings().Reset();
}

QStringList ResponseTroubleLines(const TestRun& run) {
    const ResponseFindings& findings = CurrentResponseFindings();
    return findings.TroubleLines() << FailedSavesLine(findings.FailedSaves(), run.folder);
}

QStringList ResponseNoteLines(const TestRun&) {
    return CurrentResponseFindings().NoteLines();
}

bool ResponseNothingTested(const TestRun&) {
    return CurrentResponseFindings().NothingTested();
}

const TestPageData kResponseTest{
    .templateNumber = IDD_RESPONSE_TEST,
    .inputs = {{IDC_RESPONSE_TIMES, InputRole::kTimes, InputRule::kPositive}},
    .startButtonId = IDC_RESPONSE_START,
    .progress = {.labelId = IDC_RESPONSE_PROGRESS},
    .progressMessage = WM_RESPONSE_PROGRESS,
    .doneMessage = 0,
    .end = RunEnd::kAfterTimes,
    .folderName = "ResponseTest",
    .completionText = "Response test completed.",
    .endsOnBlackFrame = false,
    .hooks = {.start = &StartResponseRun,
              .extraLines = &ResponseTroubleLines,
              .notes = &ResponseNoteLines,
              .nothingTested = &ResponseNothingTested},
    .cycle = &ResponseTestThread,
    .captures = std::nullopt,  // its captures are the worker's own, counted by its findings
};

}  // namespace

const TestPageData& CResponseTestPropertyPage::PageData() {
    return kResponseTest;
}

CResponseTestPropertyPage::CResponseTestPropertyPage() : CTestPage(kResponseTest) {}

#include "camtests/still_page_data.h"

#include "camtests/still_runs.h"
#include "resources/resource.h"

TestPageData StillPageData(const StillPageIds& ids) {
    return TestPageData{
        .templateNumber = ids.templateNumber,
        .inputs = {{ids.timesId, InputRole::kTimes, InputRule::kPositive}},
        .startButtonId = ids.startButtonId,
        .progress = {.labelId = ids.progressLabelId},
        .progressMessage = WM_SNAP_PROGRESS,
        .doneMessage = 0,
        .end = RunEnd::kAfterTimes,
        .folderName = ids.folderName,
        .completionText = ids.completionText,
        .endsOnBlackFrame = false,
        .hooks = {.start = &StartStillRun,
                  .stop = &EndStillRun,
                  .end = &EndStillRun,
                  .tell = &TellStills,
                  .nothingTested = &NoStillSnapped},
        .cycle = ids.cycle,
        .captures = CapturePurpose::kTestStill,
    };
}

// What the two still tests' pages share: one input (Times), the still run's
// hooks and the stills as captures. Each page names only its ids, its folder,
// its sentence and its cycle.
#pragma once

#include "camtests/test_page.h"

struct StillPageIds {
    int templateNumber;
    int timesId;
    int startButtonId;
    int progressLabelId;
    const char* folderName;
    const char* completionText;
    CycleFunction cycle;
};

TestPageData StillPageData(const StillPageIds& ids);

// Start of the tests that judge their captures and end on a black frame.
#pragma once

#include "camtests/test_run.h"

// Black checking on, and an old verdict must not end this run.
void StartBlackFrameRun(TestRun& run);

// Test-only seam: runs the program clock `factor` times faster than real time.
// The program calls it only for an unattended run started with the test-only
// variable QUORVANE_TEST_CLOCK_SPEEDUP.
#pragma once

void SetProgramClockSpeedup(unsigned factor);
unsigned ProgramClockSpeedup();

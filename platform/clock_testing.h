// Test-only seam: runs the program clock `factor` times faster than real time.
// The program calls it only for an unattended run started with the test-only
// variable QUORVANE_TEST_CLOCK_SPEEDUP.
#pragma once

void SetProgramClockSpeedup(unsigned factor);

// Runs the program clock `divisor` times slower than real time, so that a
// test whose work is heavy (five-megapixel stills) gets the program's fixed
// limits stretched in real time. Undone by SetProgramClockSpeedup.
void SetProgramClockSlowdown(unsigned divisor);
unsigned ProgramClockSpeedup();

// Test-only seam: runs the program clock `factor` times faster than real time.
// The program itself never calls this.
#pragma once

void SetProgramClockSpeedup(unsigned factor);
unsigned ProgramClockSpeedup();

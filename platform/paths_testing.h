// Test-only seam: makes GetModuleDirectory answer `folder` (empty: the real
// folder again), as if the program were installed there. The program itself
// never calls this.
#pragma once

#include <string>

void SetModuleDirectoryForTesting(const std::string& folder);

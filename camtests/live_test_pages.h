// The test pages that exist now, in the order they were made: what ends a
// window session needs to find every run, whichever sheet shows it.
#pragma once

#include <vector>

class CTestPage;

// User-interface thread only, as the pages themselves.
void AddLiveTestPage(CTestPage* page);
void RemoveLiveTestPage(CTestPage* page);
std::vector<CTestPage*> LiveTestPages();

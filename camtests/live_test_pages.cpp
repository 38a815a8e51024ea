#include "camtests/live_test_pages.h"

#include <algorithm>

namespace {
std::vector<CTestPage*>& Pages() {
    static std::vector<CTestPage*> pages;  // user-interface thread only
    return pages;
}
}  // namespace

void AddLiveTestPage(CTestPage* page) {
    Pages().push_back(page);
}

void RemoveLiveTestPage(CTestPage* page) {
    std::erase(Pages(), page);
}

std::vector<CTestPage*> LiveTestPages() {
    return Pages();
}

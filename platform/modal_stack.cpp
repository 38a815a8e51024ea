/*
 * Keeps the windows with running modal loops in a stack, last pushed active; popping removes by
 * value, so an absent window changes nothing.
 */
#include "platform/modal_stack.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<CWnd*>& Stack() {
    static std::vector<CWnd*> stack;  // user-interface thread only
    return stack;
}
}  // namespace

void PushModal(CWnd* window) {
    Stack().push_back(window);
}

void PopModal(CWnd* window) {
    auto& s = Stack();
    s.erase(std::remove(s.begin(), s.end(), window), s.end());
}

CWnd* ActiveModal() {
    return Stack().empty() ? nullptr : Stack().back();
}

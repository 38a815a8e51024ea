// The modal loops running now, innermost last (for tests and message boxes).
#pragma once

class CWnd;

void PushModal(CWnd* window);
void PopModal(CWnd* window);
CWnd* ActiveModal();  // null when no modal loop runs

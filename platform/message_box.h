// A modal message box with one OK button. It keeps handling posted messages
// while it is shown.
#pragma once

#include <QString>
#include <functional>

#include "platform/wintypes.h"

int AfxMessageBox(const QString& text, UINT type = MB_OK);

// Test-only seam: while set, a message box calls `answer` with its text in
// place of showing itself, and is dismissed when `answer` returns.
void SetMessageBoxHookForTesting(std::function<void(const QString& text)> answer);

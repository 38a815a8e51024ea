// A modal message box with one OK button. It keeps handling posted messages
// while it is shown.
#pragma once

#include <QString>
#include <functional>
#include <utility>

#include "platform/wintypes.h"

int AfxMessageBox(const QString& text, UINT type = MB_OK);

// While set, a message box calls `answer` with its text in place of showing
// itself, and is dismissed when `answer` returns: an unattended run reads the
// boxes instead of waiting for a click. Empty shows boxes again.
void SetMessageBoxReader(std::function<void(const QString& text)> answer);

// The same seam under the name the tests use.
inline void SetMessageBoxHookForTesting(std::function<void(const QString& text)> answer) {
    SetMessageBoxReader(std::move(answer));
}

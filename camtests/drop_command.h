// An external command that drops the camera on a real bench (a switchable
// hub or a PoE switch), run without a shell: its first word is the program,
// the rest its arguments, quoted as a shell would quote them.
#pragma once

#include <QString>

#include "records/unanswered_request.h"

// Empty: the camera is dropped by its library. Set before a run starts.
void SetDropCommand(const QString& command);
QString DropCommand();

// Whether `command` names a program at all.
bool DropCommandIsUsable(const QString& command);

// Runs the command and waits for it, at most kDropCommandLimitMs.
DropCommandResult RunDropCommand(const QString& command);

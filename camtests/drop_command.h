// An external command that drops the camera on a real bench (a switchable
// hub or a PoE switch), run without a shell: its first word is the program,
// the rest its arguments, quoted as a shell would quote them.
#pragma once

#include <QString>

enum class DropCommandEnd {
    kRan,            // exit status 0
    kNotStarted,     // the program could not be started
    kTimedOut,       // still running after the limit: it was killed
    kCrashed,        // ended by a signal
    kFailingStatus,  // ended with another exit status
};

struct DropCommandResult {
    DropCommandEnd end = DropCommandEnd::kRan;
    int exitStatus = 0;  // kFailingStatus
};

// The limit of one run of the command, in real time.
constexpr int kDropCommandLimitMs = 30000;

// Empty: the camera is dropped by its library. Set before a run starts.
void SetDropCommand(const QString& command);
QString DropCommand();

// Whether `command` names a program at all.
bool DropCommandIsUsable(const QString& command);

// Runs the command and waits for it, at most kDropCommandLimitMs.
DropCommandResult RunDropCommand(const QString& command);

// "the drop command could not be started", ...
QString DropCommandEndText(const DropCommandResult& result);

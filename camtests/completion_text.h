// The text of a test's completion box: the test's own sentence, then one
// line for each thing that went wrong during the run, and where the captures
// are when they could not go beside the program.
#pragma once

#include <QString>
#include <string>

#include "camtests/test_handshakes.h"

// `missed` is the request that went unanswered in cycle `cycle` (counted
// from 1, as the progress label counts), or Handshake::kNone; `failedSaves`
// captures could not be written into `folder`.
QString CompletionText(const QString& text, Handshake missed, int cycle, int failedSaves,
                       const std::string& folder);

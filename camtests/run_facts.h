// What a page's run tells its record as typed facts when it ends: the
// captures that could not be saved, where
// the captures went, every capture with its checks and the live stream's
// troubles. Words are made only where the record is shown (run_words.h).
#pragma once

#include <string>

#include "camtests/test_run.h"
#include "records/run_record.h"

// Whether `folder` is in the user's own folder because the program's could not be written.
bool IsPerUserFolder(const std::string& folder);

// The facts every page's run shares; `savesCaptures` for a test that saves captures.
void AddRunFacts(const TestRun& run, bool savesCaptures, RunRecord& record);

// Every capture of the run with its checks, a trouble for each failed check
// (a black frame is its cycle's, told as the cycle is counted),
// and the live stream's figures and troubles.
void AddCaptureFacts(const CaptureChecks& checks, RunRecord& record);

// A trouble for each check of the live stream that failed: frames dropped,
// the camera's time running backwards, a rate under the one it states.
void AddStreamFacts(const StreamFigures& stream, RunRecord& record);

// File names of the captures: test frames, ROI frames, trigger frames, test
// stills and manual snaps. Only the pattern is formatted; a folder is joined
// as plain text, so a percent sign in it is taken as it stands.
#pragma once

#include <string>

#include "platform/wintypes.h"

// Test capture and ROI capture: "<index>_<w>x<h>_<yyyymmdd>_<hhmmss>_<ms>.jpg".
std::string FormatCaptureName(int index, int width, int height, const SYSTEMTIME& time);

// Trigger capture: "<yyyymmdd>_<hhmmss>_<ms>.jpg".
std::string FormatTriggerName(const SYSTEMTIME& time);

// Test still: "<index>_<liveW>x<liveH>_<stillW>x<stillH>.jpg".
std::string FormatTestStillName(int index, int liveWidth, int liveHeight, int stillWidth,
                                int stillHeight);

// Manual snap: "quorvane_<n>.jpg", no folder (the process's current directory).
std::string FormatSnapName(int number);

// Where manual snap `number` is saved: the bare name while the current
// directory can be written, otherwise in the per-user folder.
std::string SnapPath(int number);

// The folder followed by "/" and the name (no separator added for an empty folder).
std::string JoinOutputPath(const std::string& folder, const std::string& name);

// The first number n > `counter` whose snap file does not exist yet in the
// current directory, so that a snap never replaces one an earlier run left.
// The caller stores the result back as its counter.
int NextFreeSnapNumber(int counter);

// `path` itself when no such file exists; otherwise the first free name with
// "_1", "_2", ... inserted before the extension. Keeps two frames handled in
// the same millisecond from sharing one file.
std::string UniqueCapturePath(const std::string& path);

// Where a run saves capture `name` in its own folder: never over a capture
// the run saved before (a still of an unexpected size may take a good one's
// name), so a name already there gets the suffix of UniqueCapturePath.
std::string RunCapturePath(const std::string& folder, const std::string& name);

// Where a test run saves its captures: a new folder beside the program (in the
// user's own folder when the program's cannot be written), named after the
// test and the local time of the start.
#pragma once

#include <string>

// The program's folder (or the per-user one) joined with "<name>_<yyyymmddhhmmss>" (local time).
// Throws std::invalid_argument when the time cannot be converted to local time.
std::string MakeTestFolderPath(const std::string& name);

// Makes later run folders in `folder` instead of the program's (empty: the
// program's again). For unattended runs told where to leave their files.
void SetTestFolderParent(const std::string& folder);

// Creates the folder (and missing parents) unless it already exists; an
// earlier run started within the same second has made it. True when it
// exists afterwards.
bool EnsureTestFolder(const std::string& path);

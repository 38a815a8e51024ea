// The program's version, set once by the top CMakeLists.txt (project VERSION):
// --version, the run records, the manual page and the package all say it.
#pragma once

// "1.4.0"; defined in a source file the build makes from program_version.cpp.in.
extern const char kProgramVersion[];

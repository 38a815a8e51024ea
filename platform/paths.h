// The program's folder and the few path services the program needs.
#pragma once

#include <string>

// Folder of the running executable (from /proc/self/exe), without a trailing separator.
std::string GetModuleDirectory();

// Joins one more component, inserting a single separator when needed.
std::string PathAppend(const std::string& folder, const std::string& component);

bool PathIsDirectory(const std::string& path);

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateDirectoryWithParents(const std::string& path);

bool PathFileExists(const std::string& path);

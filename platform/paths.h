// The program's folder and the few path services the program needs.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Folder of the running executable (from /proc/self/exe), without a trailing separator.
std::string GetModuleDirectory();

// The user's own folder for the program's files: $XDG_DATA_HOME/quorvane, or
// ~/.local/share/quorvane when XDG_DATA_HOME is unset or not absolute.
std::string PerUserDataFolder();

// True when `folder` is a folder in which this process can create files.
bool IsWritableFolder(const std::string& folder);

// `preferred` when files can be created in it; otherwise PerUserDataFolder(),
// made if missing. An installed program's folder is usually read-only, and
// its files must still land somewhere the user can find them.
std::string WritableFolderOrPerUser(const std::string& preferred);

// As above, but nullopt when files can be created in neither; `tried` (when
// given) receives the folders tried, in order.
std::optional<std::string> WritableFolderOrPerUser(const std::string& preferred,
                                                   std::vector<std::string>* tried);

// Joins one more component, inserting a single separator when needed.
std::string PathAppend(const std::string& folder, const std::string& component);

bool PathIsDirectory(const std::string& path);

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateDirectoryWithParents(const std::string& path);

bool PathFileExists(const std::string& path);

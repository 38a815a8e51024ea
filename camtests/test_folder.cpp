#include "camtests/test_folder.h"

#include <cstdio>

#include "platform/localtime.h"
#include "platform/paths.h"

std::string MakeTestFolderPath(const std::string& name) {
    const SYSTEMTIME now = GetLocalTime();
    char stamp[128] = {};
    std::snprintf(stamp, sizeof stamp, "%04u%02u%02u%02u%02u%02u", unsigned{now.wYear},
                  unsigned{now.wMonth}, unsigned{now.wDay}, unsigned{now.wHour},
                  unsigned{now.wMinute}, unsigned{now.wSecond});
    return PathAppend(WritableFolderOrPerUser(GetModuleDirectory()), name + "_" + stamp);
}

bool EnsureTestFolder(const std::string& path) {
    if (PathIsDirectory(path)) return true;
    return CreateDirectoryWithParents(path);
}

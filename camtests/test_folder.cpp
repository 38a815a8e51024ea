#include "camtests/test_folder.h"

#include <cstdio>

#include "platform/localtime.h"
#include "platform/paths.h"

namespace {
std::string g_testFolderParent;  // user-interface thread only
}  // namespace

void SetTestFolderParent(const std::string& folder) {
    g_testFolderParent = folder;
}

std::string MakeTestFolderPath(const std::string& name) {
    const SYSTEMTIME now = GetLocalTime();
    char stamp[128] = {};
    std::snprintf(stamp, sizeof stamp, "%04u%02u%02u%02u%02u%02u", unsigned{now.wYear},
                  unsigned{now.wMonth}, unsigned{now.wDay}, unsigned{now.wHour},
                  unsigned{now.wMinute}, unsigned{now.wSecond});
    const std::string parent = g_testFolderParent.empty()
                                   ? WritableFolderOrPerUser(GetModuleDirectory())
                                   : g_testFolderParent;
    return PathAppend(parent, name + "_" + stamp);
}

bool EnsureTestFolder(const std::string& path) {
    if (PathIsDirectory(path)) return true;
    return CreateDirectoryWithParents(path);
}

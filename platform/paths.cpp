/*
 * Finds the program's own folder and a folder where it can write its files. The writable choice
 * tries the preferred folder first, then the per-user one built from the environment, and proves
 * each by creating a file in it. File system errors come back as false, a fallback or an empty
 * optional, not as exceptions from the queries.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "platform/paths_testing.h"

namespace fs = std::filesystem;

namespace {

std::mutex g_moduleMutex;
std::string g_moduleOverride;  // guarded by g_moduleMutex; empty: the real folder

std::string EnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    // Unset, empty and relative values all give an empty string, so callers test one condition:
    // "/home/u" passes, "home/u" does not.
    return value && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

void SetModuleDirectoryForTesting(const std::string& folder) {
    std::lock_guard lock(g_moduleMutex);
    g_moduleOverride = folder;
}

std::string GetModuleDirectory() {
    {
        std::lock_guard lock(g_moduleMutex);
        if (!g_moduleOverride.empty()) return g_moduleOverride;
    }
    std::error_code ec;
    // The link names the executable itself, so /opt/app/prog gives /opt/app; if it cannot be read,
    // the current folder stands in.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

std::string PerUserDataFolder() {
    std::string data = EnvironmentPath("XDG_DATA_HOME");
    if (data.empty()) {
        const std::string home = EnvironmentPath("HOME");
        data = PathAppend(home.empty() ? "/tmp" : home, ".local/share");
    }
    return PathAppend(data, "quorvane");
}

bool IsWritableFolder(const std::string& folder) {
    // Tried, not judged from the mode bits: root passes every permission
    // check, yet still cannot create files on a read-only or special file system.
    std::string probe = PathAppend(folder, ".quorvane-probe-XXXXXX");
    // mkstemp writes the name it chose over the X's, so probe then holds the path to unlink.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string WritableFolderOrPerUser(const std::string& preferred) {
    // When neither folder is writable the per-user path is still returned, with no sign of
    // failure.
    return WritableFolderOrPerUser(preferred, nullptr).value_or(PerUserDataFolder());
}

std::optional<std::string> WritableFolderOrPerUser(const std::string& preferred,
                                                   std::vector<std::string>* tried) {
    if (tried) tried->push_back(preferred);
    if (IsWritableFolder(preferred)) return preferred;
    const std::string perUser = PerUserDataFolder();
    if (tried) tried->push_back(perUser);
    // Not made or not writable shows in the probe below.
    CreateDirectoryWithParents(perUser);
    if (IsWritableFolder(perUser)) return perUser;
    return std::nullopt;
}

std::string PathAppend(const std::string& folder, const std::string& component) {
    if (folder.empty()) return component;
    if (folder.back() == '/') return folder + component;
    return folder + "/" + component;
}

bool PathIsDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool CreateDirectoryWithParents(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // Judged by the result, since create_directories also returns false for a folder that already
    // existed.
    return PathIsDirectory(path);
}

bool PathFileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

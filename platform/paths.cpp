#include "platform/paths.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string GetModuleDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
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
    return PathIsDirectory(path);
}

bool PathFileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

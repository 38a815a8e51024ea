/*
 * Builds capture file names from numbers and times, and finds paths that do not overwrite existing
 * files. The Format functions only produce text, while the snap and run paths also look at the
 * disk. A free name is found by testing candidates in turn, and nothing is created or reserved. A
 * caller must therefore write the file before asking again, or it can get the same path twice.
 */
#include "capture/capture_names.h"

#include <climits>
#include <cstdio>

#include "platform/paths.h"

namespace {

// Long enough for every pattern below with the widest values of its arguments.
constexpr std::size_t kNameBufferSize = 96;

}  // namespace

std::string FormatCaptureName(int index, int width, int height, const SYSTEMTIME& time) {
    char name[kNameBufferSize];
    // Zero padding keeps the time fields at fixed width, so 7 ms becomes 007; snprintf cuts at the
    // buffer's end rather than writing past it.
    std::snprintf(name, sizeof name, "%d_%dx%d_%04hu%02hu%02hu_%02hu%02hu%02hu_%03hu.jpg", index,
                  width, height, time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute,
                  time.wSecond, time.wMilliseconds);
    return name;
}

std::string FormatTriggerName(const SYSTEMTIME& time) {
    char name[kNameBufferSize];
    std::snprintf(name, sizeof name, "%04hu%02hu%02hu_%02hu%02hu%02hu_%03hu.jpg", time.wYear,
                  time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond,
                  time.wMilliseconds);
    return name;
}

std::string FormatTestStillName(int index, int liveWidth, int liveHeight, int stillWidth,
                                int stillHeight) {
    char name[kNameBufferSize];
    std::snprintf(name, sizeof name, "%d_%dx%d_%dx%d.jpg", index, liveWidth, liveHeight, stillWidth,
                  stillHeight);
    return name;
}

std::string FormatSnapName(int number) {
    char name[kNameBufferSize];
    std::snprintf(name, sizeof name, "quorvane_%d.jpg", number);
    return name;
}

std::string JoinOutputPath(const std::string& folder, const std::string& name) {
    return PathAppend(folder, name);
}

std::string SnapPath(int number) {
    const std::string folder = WritableFolderOrPerUser(".");
    // A "." is turned into an empty folder so that the result is the bare file name.
    return JoinOutputPath(folder == "." ? std::string() : folder, FormatSnapName(number));
}

// The counter's own number is not tried: from 4, the first file looked for is number 5.
int NextFreeSnapNumber(int counter) {
    int n = counter;
    do {
        // Tested before the increment, which would overflow at INT_MAX.
        if (n == INT_MAX) return n;  // nothing left to try; the last number is reused
        ++n;
    } while (PathFileExists(SnapPath(n)));
    return n;
}

std::string UniqueCapturePath(const std::string& path) {
    if (!PathFileExists(path)) return path;
    const std::size_t slash = path.rfind('/');
    std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "run.1/shot" has no extension, so its first
    // alternative is "run.1/shot_1".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) dot = path.size();
    const std::string stem = path.substr(0, dot);
    const std::string extension = path.substr(dot);
    for (int i = 1; i < INT_MAX; ++i) {
        std::string candidate = stem + "_" + std::to_string(i) + extension;
        if (!PathFileExists(candidate)) return candidate;
    }
    // With every suffix taken, the existing path is handed back.
    return path;
}

std::string RunCapturePath(const std::string& folder, const std::string& name) {
    return UniqueCapturePath(JoinOutputPath(folder, name));
}

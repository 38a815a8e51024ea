// What the camera list says of each camera without opening it: for a person
// or a script choosing a camera before a run (quorvane --list-cameras).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nimbrel {

struct CameraSize {
    unsigned width = 0;
    unsigned height = 0;
    bool operator==(const CameraSize&) const = default;
};

struct CameraDescription {
    std::u16string name;  // display name
    std::u16string id;    // unique among all sources' cameras
    // The word of the camera sources that lists it: "sim", "genicam",
    // "genicam-fake" or "gige:ADDRESS".
    std::string source;
    // The sizes it offers, largest first; unset when they can be read only from
    // the open camera (GenICam). Stills: those offered at the live size it opens with.
    std::optional<std::vector<CameraSize>> liveSizes;
    std::optional<std::vector<CameraSize>> stillSizes;
};

// The cameras the chosen sources list now, in the list's order (the positions
// that --camera and the main window use); no camera is opened.
std::vector<CameraDescription> DescribeCameras();

}  // namespace nimbrel

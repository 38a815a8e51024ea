// The settings of one open camera, copied whole into every frame it makes.
#pragma once

#include <cstdint>

#include "nimbrel/sim/camera_model.h"

namespace nimbrel {

// What decides the brightness and colour of a picture.
struct ToneParams {
    unsigned exposureUs = 0;
    unsigned gain = 0;  // percent
    int temperature = 0;
    int tint = 0;
    unsigned bitDepth = 8;
    bool swapRedBlue = false;  // a faulty camera's white balance
    bool operator==(const ToneParams&) const = default;
};

struct CameraSettings {
    unsigned liveIndex = 0;
    unsigned roiWidth = 0;  // 0 and 0: the full frame
    unsigned roiHeight = 0;
    bool autoExposure = true;
    std::uint16_t autoExposureTarget = 120;
    unsigned exposureUs = 0;
    std::uint16_t gain = 0;
    int temperature = 0;
    int tint = 0;
    bool skip = false;          // sampling: false bin, true skip
    bool highBitDepth = false;  // option 6
    bool triggerMode = false;   // option 11

    static CameraSettings FromModel(const CameraModel& model);
    ToneParams Tone(const CameraModel& model) const;
    // What the camera stores through a power cycle: the picture's settings
    // (exposure, gain, white balance); sizes, sampling and modes start anew.
    CameraSettings Stored(const CameraModel& model) const;
};

inline CameraSettings CameraSettings::FromModel(const CameraModel& model) {
    CameraSettings s;
    s.liveIndex = model.initialLiveIndex;
    s.autoExposure = model.autoExposure && model.exposureControl;  // none to switch on
    s.autoExposureTarget = model.autoExposureTarget;
    s.exposureUs = model.exposureUs.defaultValue;
    s.gain = model.gain.defaultValue;
    s.temperature = model.temperature;
    s.tint = model.tint;
    return s;
}

inline CameraSettings CameraSettings::Stored(const CameraModel& model) const {
    CameraSettings s = FromModel(model);
    s.autoExposure = autoExposure;
    s.autoExposureTarget = autoExposureTarget;
    s.exposureUs = exposureUs;
    s.gain = gain;
    s.temperature = temperature;
    s.tint = tint;
    return s;
}

inline ToneParams CameraSettings::Tone(const CameraModel& model) const {
    return ToneParams{exposureUs, gain, temperature, tint, highBitDepth ? model.maxBitDepth : 8u};
}

}  // namespace nimbrel

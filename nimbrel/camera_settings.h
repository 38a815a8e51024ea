// The settings of one open camera, copied whole into every frame it makes.
#pragma once

#include <cstdint>

#include "nimbrel/model_spec.h"

namespace nimbrel {

// What decides the brightness and colour of a picture.
struct ToneParams {
    unsigned exposureUs = 0;
    unsigned gain = 0;  // percent
    int temperature = 0;
    int tint = 0;
    unsigned bitDepth = 8;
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

    static CameraSettings FromModel(const ModelSpec& spec);
    ToneParams Tone(const ModelSpec& spec) const;
};

inline CameraSettings CameraSettings::FromModel(const ModelSpec& spec) {
    CameraSettings s;
    s.liveIndex = spec.initialLiveIndex;
    s.autoExposure = spec.autoExposure;
    s.autoExposureTarget = spec.autoExposureTarget;
    s.exposureUs = spec.exposureUs.defaultValue;
    s.gain = spec.gain.defaultValue;
    s.temperature = spec.temperature;
    s.tint = spec.tint;
    return s;
}

inline ToneParams CameraSettings::Tone(const ModelSpec& spec) const {
    return ToneParams{exposureUs, gain, temperature, tint, highBitDepth ? spec.maxBitDepth : 8u};
}

}  // namespace nimbrel

// What the recovery test found of a camera's settings after a drop, as facts;
// put into words only by run_words.h.
#pragma once

#include <cstdint>

enum class RecoverySetting : std::uint8_t {
    kAutoExposure,  // 1 on, 0 off
    kExposure,      // microseconds
    kGain,          // the camera's own units
    kWhiteBalance,  // temperature (K) and tint
};

// One setting that read back differently after a drop.
struct SettingChange {
    int cycle = 0;  // counted from 1
    RecoverySetting setting = RecoverySetting::kGain;
    int before[2] = {0, 0};  // the second only for the white balance (tint)
    int after[2] = {0, 0};
};

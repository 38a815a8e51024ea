#include "camtests/noted_settings.h"

NotedSettings NoteSettings(HNimbrel camera) {
    NotedSettings noted;
    int enabled = 0;
    if (Nimbrel_get_AutoExpoEnable(camera, &enabled) >= 0) noted.autoExposure = enabled;
    unsigned us = 0;
    if (Nimbrel_get_ExpoTime(camera, &us) >= 0) noted.exposureUs = us;
    unsigned short gain = 0;
    if (Nimbrel_get_ExpoAGain(camera, &gain) >= 0) noted.gain = gain;
    int temperature = 0, tint = 0;
    if (Nimbrel_get_TempTint(camera, &temperature, &tint) >= 0) {
        noted.tempTint = std::pair(temperature, tint);
    }
    return noted;
}

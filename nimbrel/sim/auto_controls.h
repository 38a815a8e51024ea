// The camera's automatic controls: auto exposure, which moves exposure time and gain
// until the picture's mean brightness meets the target, and one-push white balance,
// which weighs the channels so that the grey card comes out neutral.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "nimbrel/sim/camera_model.h"
#include "nimbrel/sim/camera_settings.h"

namespace nimbrel {

// Mean brightness (0 to 255, luma of the rendered colours) of the scene as given
// settings render it, measured on a coarse sampling of the sensor.
class BrightnessProbe {
public:
    explicit BrightnessProbe(const Resolution& sensor);
    double Brightness(const ToneParams& tone) const;

private:
    std::vector<std::uint16_t> m_samples;
};

struct ExposureChoice {
    unsigned exposureUs;
    std::uint16_t gain;
};

// Brightness this close to the target counts as met.
constexpr double kAutoExposureTolerance = 4.0;

// The next exposure time and gain for a picture of the given brightness; none when
// the target is met or the ranges allow no further move.
std::optional<ExposureChoice> NextAutoExposure(const CameraModel& model, double brightness,
                                               unsigned target, unsigned exposureUs, unsigned gain);

// Temperature and tint that make the grey card neutral, within their ranges.
void OnePushWhiteBalance(int& temperature, int& tint);

}  // namespace nimbrel

#include "nimbrel/sim/auto_controls.h"

#include <algorithm>
#include <cmath>

#include "nimbrel/sim/scene.h"
#include "nimbrel/sim/tone_map.h"

namespace nimbrel {

namespace {

constexpr unsigned kProbeWidth = 64;
constexpr unsigned kProbeHeight = 48;
// Auto exposure lengthens the exposure up to this before it raises the gain, so the
// frame rate does not drop more than needed.
constexpr double kPreferredExposureLimitUs = 100000.0;

}  // namespace

BrightnessProbe::BrightnessProbe(const Resolution& sensor)
    : m_samples(Scene(sensor.width, sensor.height).Sample(kProbeWidth, kProbeHeight, false)) {}

double BrightnessProbe::Brightness(const ToneParams& tone) const {
    const ToneMap map(tone);
    double sum = 0;
    for (std::size_t i = 0; i < m_samples.size(); i += 3) {
        sum += 0.114 * map.Map(0, m_samples[i]) + 0.587 * map.Map(1, m_samples[i + 1]) +
               0.299 * map.Map(2, m_samples[i + 2]);
    }
    return sum / (m_samples.size() / 3);
}

std::optional<ExposureChoice> NextAutoExposure(const CameraModel& model, double brightness,
                                               unsigned target, unsigned exposureUs,
                                               unsigned gain) {
    if (std::abs(brightness - target) <= kAutoExposureTolerance) return std::nullopt;
    // Output follows light through a 1/2.2 gamma; move part of the way to damp overshoot.
    double factor = std::pow(target / std::max(brightness, 1.0), 2.2);
    factor = std::pow(std::clamp(factor, 1.0 / 16, 16.0), 0.75);
    const double light = double(exposureUs) * gain * factor;

    const auto& er = model.exposureUs;
    // A camera without a gain control keeps its gain: the exposure alone moves.
    const std::uint16_t fixedGain = model.gain.defaultValue;
    const auto gr =
        model.gainControl ? model.gain : ValueRange<std::uint16_t>{fixedGain, fixedGain, fixedGain};
    const double preferred =
        std::clamp(kPreferredExposureLimitUs, double(er.minimum), double(er.maximum));
    double e = std::clamp(light / gr.minimum, double(er.minimum), preferred);
    double g = std::clamp(light / e, double(gr.minimum), double(gr.maximum));
    if (g >= gr.maximum) e = std::clamp(light / gr.maximum, double(er.minimum), double(er.maximum));

    const ExposureChoice next{static_cast<unsigned>(std::lround(e)),
                              static_cast<std::uint16_t>(std::lround(g))};
    if (next.exposureUs == exposureUs && next.gain == gain) return std::nullopt;
    return next;
}

void OnePushWhiteBalance(int& temperature, int& tint) {
    double grey[3];  // blue, green, red
    Scene::GreyCard(grey);
    // Gains of ToneMap: blue sqrt(6503 / t), red sqrt(t / 6503), green (1000 / tint)^0.4.
    const double t = std::clamp(6503.0 * grey[0] / grey[2], 2000.0, 15000.0);
    const double red = std::sqrt(t / 6503.0) * grey[2];
    const double greenGain = red / grey[1];
    temperature = static_cast<int>(std::lround(t));
    tint =
        static_cast<int>(std::clamp(std::lround(1000.0 / std::pow(greenGain, 2.5)), 200L, 2500L));
}

}  // namespace nimbrel

#include "nimbrel/sim/tone_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace nimbrel {

namespace {

constexpr double kReferenceExposure = 10000.0 * 100.0;  // 10 ms at gain 100 %: unit scale
constexpr double kNoiseFloor = 1024.0;
constexpr double kNeutralTemperature = 6503.0;
constexpr double kNeutralTint = 1000.0;

const std::array<std::uint8_t, 65536>& GammaTable() {
    static const std::array<std::uint8_t, 65536> table = [] {
        std::array<std::uint8_t, 65536> t{};
        for (std::size_t i = 0; i < t.size(); ++i) {
            t[i] = static_cast<std::uint8_t>(std::lround(255.0 * std::pow(i / 65535.0, 1 / 2.2)));
        }
        return t;
    }();
    return table;
}

}  // namespace

void ToneMap::WhiteBalanceGains(int temperature, int tint, double gains[3]) {
    const double t = temperature / kNeutralTemperature;
    gains[0] = std::sqrt(1.0 / t);
    gains[1] = std::pow(kNeutralTint / tint, 0.4);
    gains[2] = std::sqrt(t);
}

ToneMap::ToneMap(const ToneParams& params) {
    double wb[3];
    WhiteBalanceGains(params.temperature, params.tint, wb);
    if (params.swapRedBlue) std::swap(wb[0], wb[2]);
    const double exposure = double(params.exposureUs) * params.gain / kReferenceExposure;
    for (int c = 0; c < 3; ++c) m_scale[c] = exposure * wb[c];
    const unsigned depth = std::clamp(params.bitDepth, 8u, 16u);
    m_step = 1u << (16 - depth);
}

std::uint16_t ToneMap::Level(int channel, std::uint16_t radiance) const {
    const double v = radiance * m_scale[channel] - kNoiseFloor;
    if (v <= 0) return 0;
    const auto level = static_cast<std::uint32_t>(std::min(v, 65535.0));
    return static_cast<std::uint16_t>(level - level % m_step);
}

std::uint8_t ToneMap::Map(int channel, std::uint16_t radiance) const {
    return GammaTable()[Level(channel, radiance)];
}

SensorNoise ToneMap::Noise() const {
    return SensorNoise(GammaTable().data(), m_step);
}

std::vector<std::uint8_t> ToneMap::BuildLut(std::vector<std::uint16_t>* levels) const {
    std::vector<std::uint8_t> lut(3 * 65536);
    if (levels) levels->resize(lut.size());
    for (int c = 0; c < 3; ++c) {
        for (std::uint32_t r = 0; r < 65536; ++r) {
            const std::uint16_t level = Level(c, static_cast<std::uint16_t>(r));
            lut[c * 65536 + r] = GammaTable()[level];
            if (levels) (*levels)[c * 65536 + r] = level;
        }
    }
    return lut;
}

}  // namespace nimbrel

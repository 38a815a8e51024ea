// Turns the scene's linear radiance (16-bit per channel) into 8-bit output the way
// the sensor and its pipeline would: exposure and gain scale it, a noise floor
// swallows the faintest light, the converter quantises it to the bit depth in use,
// white balance weighs the channels and a display gamma brings it to 8 bits.
#pragma once

#include <cstdint>
#include <vector>

#include "nimbrel/sim/camera_settings.h"
#include "nimbrel/sim/sensor_noise.h"

namespace nimbrel {

class ToneMap {
public:
    explicit ToneMap(const ToneParams& params);

    // channel: 0 blue, 1 green, 2 red.
    std::uint8_t Map(int channel, std::uint16_t radiance) const;
    // The converter's 16-bit level, quantised to the bit depth, before the gamma.
    std::uint16_t Level(int channel, std::uint16_t radiance) const;

    // One table of 65536 entries per channel, blue first; with `levels`, the
    // converter's levels in a table of the same shape.
    std::vector<std::uint8_t> BuildLut(std::vector<std::uint16_t>* levels = nullptr) const;

    // The converter's noise at this tone's bit depth.
    SensorNoise Noise() const;

    // Channel weights that a temperature and tint give (blue, green, red).
    static void WhiteBalanceGains(int temperature, int tint, double gains[3]);

private:
    double m_scale[3];
    std::uint32_t m_step;
};

}  // namespace nimbrel

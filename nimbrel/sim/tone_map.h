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

    // One table of 65536 entries per channel, blue first.
    std::vector<std::uint8_t> BuildLut() const;

    // The converter's noise at this tone's bit depth.
    SensorNoise Noise() const;

    // Channel weights that a temperature and tint give (blue, green, red).
    static void WhiteBalanceGains(int temperature, int tint, double gains[3]);

private:
    double m_scale[3];
    std::uint32_t m_step;
};

}  // namespace nimbrel

// The fixed scene in front of every simulated camera, as linear radiance over the
// sensor's pixels: colour bars with a fine grid, a dark ramp that shows the bit
// depth, fine vertical stripes that bin and skip sampling render differently, a
// grey card for white balance and a full-range ramp. The light has a cast, so the
// default white balance is visibly off and a one-push balance corrects it.
#pragma once

#include <cstdint>
#include <vector>

namespace nimbrel {

class Scene {
public:
    Scene(unsigned sensorWidth, unsigned sensorHeight);

    // Radiance at one sensor pixel, blue, green, red, 0 to 65535.
    void Radiance(unsigned sx, unsigned sy, std::uint16_t bgr[3]) const;

    // The picture the sensor gives at width x height: top row first, three values a
    // pixel. Binning averages the sensor pixels a picture pixel covers; skipping
    // takes one of them.
    std::vector<std::uint16_t> Sample(unsigned width, unsigned height, bool skip) const;

    // Radiance of a white object (the moving marker and the frame number).
    static void White(std::uint16_t bgr[3]);
    // Radiance of the grey card, from which one-push white balance works.
    static void GreyCard(double bgr[3]);

private:
    unsigned m_width;
    unsigned m_height;
};

}  // namespace nimbrel

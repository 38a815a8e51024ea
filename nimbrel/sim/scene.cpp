#include "nimbrel/sim/scene.h"

#include <algorithm>

namespace nimbrel {

namespace {

constexpr double kFullScale = 44000.0;
constexpr double kCast[3] = {1.15, 1.08, 0.85};  // bluish-green light
constexpr double kGreyCard = 0.45;

struct Reflectance {
    double b, g, r;
};

constexpr Reflectance kBars[8] = {
    {0.75, 0.75, 0.75}, {0.05, 0.75, 0.75}, {0.75, 0.75, 0.05}, {0.05, 0.75, 0.05},
    {0.75, 0.05, 0.75}, {0.05, 0.05, 0.75}, {0.75, 0.05, 0.05}, {0.30, 0.30, 0.30},
};

void Store(const Reflectance& refl, std::uint16_t bgr[3]) {
    bgr[0] = static_cast<std::uint16_t>(refl.b * kFullScale * kCast[0]);
    bgr[1] = static_cast<std::uint16_t>(refl.g * kFullScale * kCast[1]);
    bgr[2] = static_cast<std::uint16_t>(refl.r * kFullScale * kCast[2]);
}

}  // namespace

Scene::Scene(unsigned sensorWidth, unsigned sensorHeight)
    : m_width(std::max(1u, sensorWidth)), m_height(std::max(1u, sensorHeight)) {}

void Scene::White(std::uint16_t bgr[3]) {
    Store({0.95, 0.95, 0.95}, bgr);
}

void Scene::GreyCard(double bgr[3]) {
    for (int c = 0; c < 3; ++c) bgr[c] = kGreyCard * kFullScale * kCast[c];
}

void Scene::Radiance(unsigned sx, unsigned sy, std::uint16_t bgr[3]) const {
    const double u = double(sx) / m_width;
    const double v = double(sy) / m_height;
    if (v < 0.45) {
        const Reflectance& bar = kBars[std::min(7, int(u * 8))];
        const bool gridLine = (sy * 24 / m_height) != ((sy + 1) * 24 / m_height);
        Store(gridLine ? Reflectance{0.02, 0.02, 0.02} : bar, bgr);
    } else if (v < 0.55) {
        const double level = 0.09 * u;  // shadows: their steps show the converter's depth
        Store({level, level, level}, bgr);
    } else if (v < 0.75) {
        if (u < 0.5) {
            const double stripe = (sx % 3 == 0) ? 0.9 : 0.1;
            Store({stripe, stripe, stripe}, bgr);
        } else {
            Store({kGreyCard, kGreyCard, kGreyCard}, bgr);
        }
    } else {
        Store({u, u, u}, bgr);
    }
}

std::vector<std::uint16_t> Scene::Sample(unsigned width, unsigned height, bool skip) const {
    std::vector<std::uint16_t> out(std::size_t(width) * height * 3);
    std::uint16_t* dst = out.data();
    for (unsigned y = 0; y < height; ++y) {
        const unsigned sy0 = unsigned(std::uint64_t(y) * m_height / height);
        const unsigned sy1 = std::max(sy0 + 1, unsigned(std::uint64_t(y + 1) * m_height / height));
        for (unsigned x = 0; x < width; ++x, dst += 3) {
            const unsigned sx0 = unsigned(std::uint64_t(x) * m_width / width);
            const unsigned sx1 =
                std::max(sx0 + 1, unsigned(std::uint64_t(x + 1) * m_width / width));
            if (skip || (sx1 - sx0 < 2 && sy1 - sy0 < 2)) {
                Radiance(sx0, sy0, dst);
                continue;
            }
            // Binning: average up to 4 x 4 sensor pixels spread over the covered block.
            const unsigned nx = std::min(4u, sx1 - sx0), ny = std::min(4u, sy1 - sy0);
            std::uint32_t sum[3] = {0, 0, 0};
            for (unsigned j = 0; j < ny; ++j) {
                for (unsigned i = 0; i < nx; ++i) {
                    std::uint16_t s[3];
                    Radiance(sx0 + i * (sx1 - sx0) / nx, sy0 + j * (sy1 - sy0) / ny, s);
                    for (int c = 0; c < 3; ++c) sum[c] += s[c];
                }
            }
            for (int c = 0; c < 3; ++c) dst[c] = static_cast<std::uint16_t>(sum[c] / (nx * ny));
        }
    }
    return out;
}

}  // namespace nimbrel

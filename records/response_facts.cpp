#include "records/response_facts.h"

#include <algorithm>
#include <cmath>
#include <utility>

const char* ResponseControlName(ResponseControl control) {
    switch (control) {
        case ResponseControl::kExposure:
            return "exposure";
        case ResponseControl::kGain:
            return "gain";
        case ResponseControl::kWhiteBalance:
            return "white balance";
        case ResponseControl::kBitDepth:
            return "bit depth";
    }
    return "";
}

std::optional<Linearity> FitBelowSaturation(const std::vector<ResponseStep>& steps) {
    std::vector<std::pair<double, double>> points;
    for (const ResponseStep& step : steps) {
        if (step.level.Mean() < kSaturation) points.emplace_back(step.set, step.level.Mean());
    }
    if (points.size() < 3) return std::nullopt;
    const double n = double(points.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [x, y] : points) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double denominator = n * sxx - sx * sx;
    if (denominator == 0) return std::nullopt;
    const double slope = (n * sxy - sx * sy) / denominator;
    const double offset = (sy - slope * sx) / n;
    const double meanY = sy / n;
    double residual = 0, total = 0, largest = 0;
    for (const auto& [x, y] : points) {
        const double deviation = y - (offset + slope * x);
        residual += deviation * deviation;
        total += (y - meanY) * (y - meanY);
        largest = std::max(largest, std::abs(deviation));
    }
    return Linearity{total > 0 ? 1.0 - residual / total : 1.0, largest / kFullScale};
}

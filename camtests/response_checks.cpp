#include "camtests/response_checks.h"

#include <algorithm>
#include <cmath>

bool ReadsBackAsSet(unsigned set, unsigned readBack) {
    const double allowed = std::max(1.0, set / 100.0);
    return std::abs(double(readBack) - double(set)) <= allowed;
}

std::vector<ResponseFinding> JudgeSweep(ResponseControl control,
                                        const std::vector<ResponseStep>& steps, int sweep) {
    std::vector<ResponseFinding> found;
    for (const ResponseStep& step : steps) {
        if (!ReadsBackAsSet(step.set, step.readBack)) {
            found.push_back({control, ResponseTrouble::kReadBack, sweep, double(step.set),
                             double(step.readBack)});
            break;
        }
    }
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const double before = steps[i - 1].level.Mean(), after = steps[i].level.Mean();
        if (before < kSaturation && after < before - kNoiseAllowance) {
            found.push_back({control, ResponseTrouble::kFalls, sweep, double(steps[i - 1].set),
                             double(steps[i].set), before, after});
            break;
        }
    }
    if (!steps.empty()) {
        const auto [low, high] = std::minmax_element(
            steps.begin(), steps.end(),
            [](const auto& x, const auto& y) { return x.level.Mean() < y.level.Mean(); });
        const double moved = high->level.Mean() - low->level.Mean();
        if (moved < kLeastMove) {
            found.push_back({control, ResponseTrouble::kFlat, sweep, double(steps.front().set),
                             double(steps.back().set), moved});
        }
    }
    return found;
}

std::optional<ResponseFinding> JudgeBurst(ResponseControl control, unsigned setting,
                                          const std::vector<FrameLevel>& burst, int sweep) {
    if (burst.empty()) return std::nullopt;
    double sum = 0;
    for (const FrameLevel& level : burst) sum += level.Mean();
    const double mean = sum / double(burst.size());
    double spread = 0;
    for (const FrameLevel& level : burst) spread = std::max(spread, std::abs(level.Mean() - mean));
    const double relative = mean > 0 ? spread / mean : 0;
    if (relative <= kBurstTolerance) return std::nullopt;
    return ResponseFinding{control, ResponseTrouble::kBurstSpread, sweep, double(setting), 0,
                           relative};
}

std::optional<ResponseFinding> JudgeDepth(unsigned offered, unsigned used, int sweep) {
    if (offered <= 8 || used == 0 || used > 8) return std::nullopt;
    return ResponseFinding{ResponseControl::kBitDepth, ResponseTrouble::kShallow, sweep,
                           double(offered), double(used)};
}

std::vector<ResponseFinding> JudgeColour(int noted, int warmer, int colder,
                                         const FrameLevel& atNoted, const FrameLevel& atWarmer,
                                         const FrameLevel& atColder, int sweep) {
    auto ratio = [](double channel, double green) { return green > 0 ? channel / green : 0.0; };
    std::vector<ResponseFinding> found;
    const double redBefore = ratio(atNoted.red, atNoted.green);
    const double redAfter = ratio(atWarmer.red, atWarmer.green);
    if (!(redAfter > redBefore)) {
        found.push_back({ResponseControl::kWhiteBalance, ResponseTrouble::kRedRatio, sweep,
                         double(noted), double(warmer), redBefore, redAfter});
    }
    const double blueBefore = ratio(atNoted.blue, atNoted.green);
    const double blueAfter = ratio(atColder.blue, atColder.green);
    if (!(blueAfter > blueBefore)) {
        found.push_back({ResponseControl::kWhiteBalance, ResponseTrouble::kBlueRatio, sweep,
                         double(noted), double(colder), blueBefore, blueAfter});
    }
    return found;
}

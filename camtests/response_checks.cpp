#include "camtests/response_checks.h"

#include <algorithm>
#include <cmath>

namespace {

double Percent(double level) {
    return 100.0 * level / kFullScale;
}

QString Capitalised(ResponseControl control) {
    QString name = QString::fromLatin1(ResponseControlName(control));
    name[0] = name[0].toUpper();
    return name;
}

QString Value(ResponseControl control, double value) {
    const auto whole = static_cast<qlonglong>(std::llround(value));
    switch (control) {
        case ResponseControl::kExposure:
            return QString("%1 us").arg(whole);
        case ResponseControl::kGain:
            return QString::number(whole);
        case ResponseControl::kWhiteBalance:
            return QString("%1 K").arg(whole);
    }
    return QString::number(whole);
}

}  // namespace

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

const char* ResponseControlName(ResponseControl control) {
    switch (control) {
        case ResponseControl::kExposure:
            return "exposure";
        case ResponseControl::kGain:
            return "gain";
        case ResponseControl::kWhiteBalance:
            return "white balance";
    }
    return "";
}

QString ResponseFindingLine(const ResponseFinding& f) {
    const QString name = Capitalised(f.control);
    switch (f.trouble) {
        case ResponseTrouble::kReadBack:
            return QString("%1 read back %2 instead of %3 in sweep %4.")
                .arg(name, Value(f.control, f.b), Value(f.control, f.a))
                .arg(f.sweep);
        case ResponseTrouble::kFalls:
            return QString(
                       "%1: the level fell from %2% to %3% of full scale as it rose from %4 to "
                       "%5 in sweep %6.")
                .arg(name)
                .arg(Percent(f.c), 0, 'f', 1)
                .arg(Percent(f.d), 0, 'f', 1)
                .arg(Value(f.control, f.a), Value(f.control, f.b))
                .arg(f.sweep);
        case ResponseTrouble::kFlat:
            return QString(
                       "%1 from %2 to %3 moved the level by only %4% of full scale in sweep "
                       "%5: the setting does not act on the picture.")
                .arg(name, Value(f.control, f.a), Value(f.control, f.b))
                .arg(Percent(f.c), 0, 'f', 1)
                .arg(f.sweep);
        case ResponseTrouble::kBurstSpread:
            return QString("10 frames at %1 %2 strayed up to %3 of their mean level in sweep %4.")
                .arg(QString::fromLatin1(ResponseControlName(f.control)), Value(f.control, f.a))
                .arg(f.c, 0, 'f', 3)
                .arg(f.sweep);
        case ResponseTrouble::kRedRatio:
        case ResponseTrouble::kBlueRatio:
            return QString(
                       "White balance from %1 to %2 did not raise the %3-to-green ratio "
                       "(%4 to %5) in sweep %6.")
                .arg(Value(f.control, f.a), Value(f.control, f.b),
                     f.trouble == ResponseTrouble::kRedRatio ? QStringLiteral("red")
                                                             : QStringLiteral("blue"))
                .arg(f.c, 0, 'f', 3)
                .arg(f.d, 0, 'f', 3)
                .arg(f.sweep);
    }
    return QString();
}

QString CurveLine(ResponseControl control, const std::vector<ResponseStep>& steps, int sweep) {
    QStringList points;
    for (const ResponseStep& step : steps) {
        points << QString("%1% at %2")
                      .arg(Percent(step.level.Mean()), 0, 'f', 1)
                      .arg(Value(control, step.set));
    }
    QString line = QString("%1 levels in sweep %2: %3")
                       .arg(Capitalised(control))
                       .arg(sweep)
                       .arg(points.join(QStringLiteral(", ")));
    if (const std::optional<Linearity> fit = FitBelowSaturation(steps)) {
        line += QString("; below saturation R squared %1, largest deviation %2% of full scale")
                    .arg(fit->rSquared, 0, 'f', 3)
                    .arg(100.0 * fit->largestDeviation, 0, 'f', 1);
    }
    return line + '.';
}

QString NotTestedLine(ResponseControl control) {
    return QString("%1: not tested, as the camera offers no such control.")
        .arg(Capitalised(control));
}

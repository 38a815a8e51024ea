// What the response test judges of a sweep of one setting: the value read
// back, a level that never falls as the setting rises (up to saturation), a
// level that moves at all, a burst that agrees with itself, and colour gains
// that weigh their own channel. Kept as facts; put into words once, here.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "capture/frame_levels.h"

enum class ResponseControl : std::uint8_t {
    kExposure,      // exposure time, microseconds
    kGain,          // gain, the camera's units (percent)
    kWhiteBalance,  // colour temperature, weighing red against blue
};
constexpr int kResponseControls = 3;

struct ResponseStep {
    unsigned set = 0;
    unsigned readBack = 0;
    FrameLevel level;  // over the step's frames
};

enum class ResponseTrouble : std::uint8_t {
    kReadBack,     // read back other than set: a set, b read
    kFalls,        // the level fell as the setting rose: a, b the settings; c, d the levels
    kFlat,         // moved less than 10% of full scale across the sweep: c the move
    kBurstSpread,  // a burst spread beyond 0.03 of its mean: a the setting, c the spread
    kRedRatio,     // a warmer balance did not raise red to green: a, b temperatures; c, d ratios
    kBlueRatio,    // a colder balance did not raise blue to green: likewise
};

struct ResponseFinding {
    ResponseControl control{};
    ResponseTrouble trouble{};
    int sweep = 0;  // from 1
    double a = 0, b = 0, c = 0, d = 0;
};

// A noise allowance of 1% of full scale; saturation at 98%; a setting that
// moves the level less than 10% of full scale across its sweep is ignored.
constexpr double kNoiseAllowance = 0.01 * kFullScale;
constexpr double kSaturation = 0.98 * kFullScale;
constexpr double kLeastMove = 0.10 * kFullScale;
constexpr double kBurstTolerance = 0.03;  // of the burst's mean level

// Whether `readBack` is `set` within the camera's step (1% or one unit).
bool ReadsBackAsSet(unsigned set, unsigned readBack);

// The sweep's troubles, at most one of each kind (the first step that shows it).
std::vector<ResponseFinding> JudgeSweep(ResponseControl control,
                                        const std::vector<ResponseStep>& steps, int sweep);

// A burst of frames at `setting`: a trouble when one strays beyond 0.03 of their mean.
std::optional<ResponseFinding> JudgeBurst(ResponseControl control, unsigned setting,
                                          const std::vector<FrameLevel>& burst, int sweep);

// The white balance's effect: levels at the noted temperature and at a warmer and a colder one.
std::vector<ResponseFinding> JudgeColour(int noted, int warmer, int colder,
                                         const FrameLevel& atNoted, const FrameLevel& atWarmer,
                                         const FrameLevel& atColder, int sweep);

// How straight the level rises with the setting below saturation: R squared
// of a straight line and the largest deviation from it, as a fraction of full
// scale. None with fewer than three such steps.
struct Linearity {
    double rSquared = 0;
    double largestDeviation = 0;
};
std::optional<Linearity> FitBelowSaturation(const std::vector<ResponseStep>& steps);

// "Gain read back 180 instead of 200 in sweep 1." and the like.
QString ResponseFindingLine(const ResponseFinding& finding);
// What a sweep measured, recorded for a limits file or a reader to judge:
// "Exposure levels in sweep 2: 0.0% at 100 us, ..., 100.0% at 333333 us;
// below saturation R squared 0.981, largest deviation 3.2% of full scale."
QString CurveLine(ResponseControl control, const std::vector<ResponseStep>& steps, int sweep);
// "Gain: not tested, as the camera offers no such control."
QString NotTestedLine(ResponseControl control);
// "exposure", "gain", "white balance": as in file names and reports.
const char* ResponseControlName(ResponseControl control);

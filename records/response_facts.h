// What the response test measured and found, as facts: the settings it
// swept, the level of the picture at each step with its capture, and the
// troubles of a sweep. Judged in camtests/response_checks.h; put into words
// only by run_words.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/frame_levels.h"
#include "capture/thumbnail.h"

enum class ResponseControl : std::uint8_t {
    kExposure,      // exposure time, microseconds
    kGain,          // gain, the camera's units (percent)
    kWhiteBalance,  // colour temperature, weighing red against blue
    kBitDepth,      // more than 8 bits a sample (the camera's highest depth), bits
};
constexpr int kResponseControls = 4;

// "exposure", "gain", "white balance": as in file names, measures and reports.
const char* ResponseControlName(ResponseControl control);

struct ResponseStep {
    unsigned set = 0;
    unsigned readBack = 0;
    FrameLevel level;     // over the step's frames
    std::string capture;  // the step's capture in the run's folder; empty when none was saved
    Thumbnail thumbnail;  // of the capture, for the run's page
};

// One sweep of one setting, step by step.
struct ResponseCurve {
    ResponseControl control{};
    int sweep = 0;  // from 1
    std::vector<ResponseStep> steps;
};

enum class ResponseTrouble : std::uint8_t {
    kReadBack,     // read back other than set: a set, b read
    kFalls,        // the level fell as the setting rose: a, b the settings; c, d the levels
    kFlat,         // moved less than 10% of full scale across the sweep: a, b the ends; c the move
    kBurstSpread,  // a burst spread beyond 0.03 of its mean: a the setting, c the spread
    kRedRatio,     // a warmer balance did not raise red to green: a, b temperatures; c, d ratios
    kBlueRatio,    // a colder balance did not raise blue to green: likewise
    kShallow,      // frames at the highest depth used no more than 8 bits: a offered, b used
};

struct ResponseFinding {
    ResponseControl control{};
    ResponseTrouble trouble{};
    int sweep = 0;  // from 1
    double a = 0, b = 0, c = 0, d = 0;
};

// Saturation at 98% of full scale: the level stops rising there.
constexpr double kSaturation = 0.98 * kFullScale;

// How straight the level rises with the setting below saturation: R squared
// of a straight line and the largest deviation from it, as a fraction of full
// scale. None with fewer than three such steps.
struct Linearity {
    double rSquared = 0;
    double largestDeviation = 0;
};
std::optional<Linearity> FitBelowSaturation(const std::vector<ResponseStep>& steps);

// What the response test judges of a sweep of one setting: the value read
// back, a level that never falls as the setting rises (up to saturation), a
// level that moves at all, a burst that agrees with itself, and colour gains
// that weigh their own channel. Kept as facts (records/response_facts.h).
#pragma once

#include <optional>
#include <vector>

#include "capture/frame_levels.h"
#include "records/response_facts.h"

// A noise allowance of 1% of full scale; a setting that moves the level less
// than 10% of full scale across its sweep is ignored.
constexpr double kNoiseAllowance = 0.01 * kFullScale;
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

// Frames at the camera's highest depth, `offered` bits, the deepest of which
// used `used`: a trouble when that is no more than 8 bits; none when the
// library could not tell (0) or 8 bits are all that is offered.
std::optional<ResponseFinding> JudgeDepth(unsigned offered, unsigned used, int sweep);

// The white balance's effect: levels at the noted temperature and at a warmer and a colder one.
std::vector<ResponseFinding> JudgeColour(int noted, int warmer, int colder,
                                         const FrameLevel& atNoted, const FrameLevel& atWarmer,
                                         const FrameLevel& atColder, int sweep);

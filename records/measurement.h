// A measured value of a run (a phase's 95th percentile, the frame rate, ...),
// with the limits the engineer set on it and how it stood against them.
#pragma once

#include <QString>
#include <optional>

struct Measurement {
    QString measure;  // "phase.open.p95", "stream.frame_rate", "checks.size", ...
    double value = 0;
    QString unit;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<double> marginal;  // a fraction of the limit
    QString outcome;                 // "passed", "marginal", "failed"; empty without a limit
};

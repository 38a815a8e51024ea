#include "records/run_record.h"

#include <algorithm>

RunOutcome RunRecord::Outcome() const {
    if (ending == RunEnding::kStoppedByStop || ending == RunEnding::kStoppedBySignal)
        return RunOutcome::kStopped;
    if (!troubles.empty()) return RunOutcome::kFailed;
    return ending == RunEnding::kNothingToTest ? RunOutcome::kNotTested : RunOutcome::kPassed;
}

int RunRecord::ExitStatus() const {
    switch (Outcome()) {
        case RunOutcome::kPassed:
            return 0;
        case RunOutcome::kNotTested:
            return 3;
        case RunOutcome::kFailed:
        case RunOutcome::kStopped:
            break;
    }
    return 1;
}

QStringList RunRecord::Files() const {
    QStringList files;
    for (const CaptureRecord& capture : captures) {
        if (capture.saved && !capture.file.empty()) files << QString::fromStdString(capture.file);
    }
    files.sort();
    return files;
}

bool RunRecord::CycleFailed(int number) const {
    return std::any_of(troubles.begin(), troubles.end(),
                       [number](const Trouble& t) { return t.cycle == number; });
}

const QStringList& RunRecordFileNames() {
    static const QStringList names{QStringLiteral("run.html"), QStringLiteral("run.json")};
    return names;
}

std::vector<PhaseSummary> RunRecord::Phases() const {
    std::vector<PhaseSummary> summaries;
    std::vector<qint64> times;
    times.reserve(cycles.size());
    for (std::size_t p = 0; p < kPhaseCount; ++p) {
        times.clear();
        for (const CycleRecord& cycle : cycles) {
            if (const auto ms = cycle.timing.PhaseMs(PhaseAt(p))) times.push_back(*ms);
        }
        if (times.empty()) continue;
        std::sort(times.begin(), times.end());
        const auto n = times.size();
        const auto rank = [&](std::size_t percent) {
            return times[std::max<std::size_t>(1, (percent * n + 99) / 100) - 1];
        };
        summaries.push_back(
            {PhaseAt(p), static_cast<int>(n), rank(50), rank(95), rank(99), times.back()});
    }
    return summaries;
}

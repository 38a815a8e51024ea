#include "camtests/run_facts.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "platform/paths.h"

namespace fs = std::filesystem;

bool IsPerUserFolder(const std::string& folder) {
    return !folder.empty() && fs::path(folder).parent_path() == fs::path(PerUserDataFolder());
}

void AddRunFacts(const TestRun& run, bool savesCaptures, RunRecord& record) {
    if (savesCaptures && run.checks.FailedSaves() > 0) {
        record.troubles.push_back({.kind = TroubleKind::kFailedSaves,
                                   .count = run.checks.FailedSaves(),
                                   .where = QString::fromStdString(run.folder)});
    }
    if (IsPerUserFolder(run.folder)) {
        record.notes.push_back(
            {.kind = NoteKind::kPerUserFolder, .where = QString::fromStdString(run.folder)});
    }
    AddCaptureFacts(run.checks, record);
}

void AddCaptureFacts(const CaptureChecks& checks, RunRecord& record) {
    record.captures = checks.Records();
    record.stalls = checks.Stalls();
    record.longestStallSeconds = checks.LongestStallSeconds();
    record.frameRate = checks.FrameRate();
    record.stream = checks.Stream().Figures();
    for (const CaptureRecord& capture : record.captures) {
        const auto add = [&](TroubleKind kind) {
            record.troubles.push_back({.kind = kind,
                                       .cycle = capture.cycle,
                                       .capture = QString::fromStdString(capture.file),
                                       .asked = capture.asked,
                                       .delivered = capture.made});
        };
        if (capture.wrongSize) add(TroubleKind::kWrongSize);
        if (capture.repeated) add(TroubleKind::kRepeatedFrame);
        if (capture.incomplete) add(TroubleKind::kIncompleteCapture);
    }
    if (checks.IncompleteFrames() > 0) {
        record.troubles.push_back(
            {.kind = TroubleKind::kIncompleteFrames, .count = checks.IncompleteFrames()});
    }
    if (checks.Stalls() > 0) {
        record.troubles.push_back({.kind = TroubleKind::kStalls,
                                   .count = checks.Stalls(),
                                   .seconds = checks.LongestStallSeconds()});
    }
    AddStreamFacts(record.stream, record);
}

void AddStreamFacts(const StreamFigures& stream, RunRecord& record) {
    const auto clamped = [](std::uint64_t n) {
        return static_cast<int>(std::min<std::uint64_t>(n, std::numeric_limits<int>::max()));
    };
    if (stream.totals.dropped > 0) {
        record.troubles.push_back({.kind = TroubleKind::kDroppedFrames,
                                   .count = clamped(stream.totals.dropped),
                                   .frame = stream.totals.firstDropAfter,
                                   .firstCycle = stream.firstDropCycle});
    }
    if (stream.totals.backwards > 0) {
        record.troubles.push_back({.kind = TroubleKind::kTimeBackwards,
                                   .count = clamped(stream.totals.backwards),
                                   .firstCycle = stream.firstBackwardsCycle});
    }
    if (stream.RateTooSlow()) {
        record.troubles.push_back({.kind = TroubleKind::kSlowRate,
                                   .rate = stream.measuredRate,
                                   .statedRate = stream.statedRate});
    }
}

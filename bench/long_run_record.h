// The record of a long open/close run, as the benchmarks of its record and of
// the results database write and store it: four phases a cycle with some
// spread, a capture a cycle, every 500th cycle failed by a black frame; its
// cycles and captures files written in `folder`.
#pragma once

#include <QDateTime>
#include <memory>
#include <random>
#include <string>

#include "records/cycle_lines.h"
#include "records/run_record.h"

namespace bench {

// The file name of cycle `n`'s capture.
inline std::string LongRunCaptureName(int n) {
    return std::to_string(n - 1) + "_2592x1944_20261217_201855_363.jpg";
}

inline bool LongRunCycleFailed(int n) {
    return n % 500 == 0;
}

inline RunRecord LongOpenCloseRecord(int cycles, const QString& folder) {
    RunRecord record;
    record.folder = folder;
    record.lines = std::make_shared<RunLines>();
    if (record.lines->Open(folder)) {
        record.cyclesFile = CycleLinesFileName();
        record.capturesFile = CaptureLinesFileName();
    }
    record.options.test = QStringLiteral("open-close");
    record.options.times = cycles;
    record.cameraName = QStringLiteral("Nimbrel C5M");
    record.cameraId = QStringLiteral("nimbrel-c5m-0001");
    record.started = QDateTime::currentDateTime();
    record.ended = record.started.addSecs(cycles * 2);
    record.startMs = 1000;
    record.cyclesAsked = cycles;
    record.completionText = QStringLiteral("Open/close test completed.");
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> spread(0, 40);
    std::uint64_t now = 1000;
    for (int n = 1; n <= cycles; ++n) {
        CycleRecord cycle;
        cycle.number = n;
        cycle.timing.startMs = now;
        cycle.timing.Add(Phase::kClose, now, now + 20 + spread(rng));
        cycle.timing.Add(Phase::kOpen, now, now + 300 + spread(rng));
        cycle.timing.Add(Phase::kFirstFrame, now, now + 60 + spread(rng));
        cycle.timing.Add(Phase::kCapture, now, now + 90 + spread(rng));
        now += 1600 + static_cast<std::uint64_t>(spread(rng));
        cycle.timing.endMs = now;
        cycle.durationMs = cycle.timing.DurationMs();
        CaptureRecord capture;
        capture.cycle = n;
        capture.file = LongRunCaptureName(n);
        capture.saved = true;
        capture.asked = capture.made = {2592, 1944};
        capture.black = LongRunCycleFailed(n);
        record.AddCapture(capture);
        if (LongRunCycleFailed(n)) {
            record.AddTrouble({.kind = TroubleKind::kBlackFrame,
                               .cycle = n,
                               .capture = QString::fromStdString(LongRunCaptureName(n))});
        }
        record.AddCycle(cycle);
    }
    record.lines.reset();
    record.endMs = now;
    return record;
}

}  // namespace bench

#include "camtests/stream_lines.h"

#include <QLocale>
#include <cmath>

namespace {

// Frame numbers as people read them: 3,417.
QString Grouped(std::uint64_t number) {
    return QLocale(QLocale::English).toString(static_cast<qulonglong>(number));
}

}  // namespace

QString DroppedFramesLine(const StreamFigures& stream) {
    const std::uint64_t dropped = stream.totals.dropped;
    if (dropped == 0) return {};
    const QString after = Grouped(stream.totals.firstDropAfter);
    if (dropped == 1) {
        return QString("1 frame was dropped (after frame %1 in cycle %2).")
            .arg(after)
            .arg(stream.firstDropCycle);
    }
    return QString("%1 frames were dropped (first after frame %2 in cycle %3).")
        .arg(Grouped(dropped), after)
        .arg(stream.firstDropCycle);
}

QString TimeBackwardsLine(const StreamFigures& stream) {
    const std::uint64_t backwards = stream.totals.backwards;
    if (backwards == 0) return {};
    if (backwards == 1) {
        return QString("The camera's time ran backwards once (in cycle %1).")
            .arg(stream.firstBackwardsCycle);
    }
    return QString("The camera's time ran backwards %1 times (first in cycle %2).")
        .arg(Grouped(backwards))
        .arg(stream.firstBackwardsCycle);
}

QString SlowRateLine(const StreamFigures& stream) {
    if (!stream.RateTooSlow()) return {};
    return QString("The camera delivered %1 frames a second, %2% under its %3.")
        .arg(stream.measuredRate, 0, 'f', 1)
        .arg(std::lround(stream.RateShortfall() * 100))
        .arg(stream.statedRate, 0, 'f', 1);
}

QStringList StreamCheckLines(const StreamFigures& stream) {
    QStringList lines;
    for (const QString& line :
         {DroppedFramesLine(stream), TimeBackwardsLine(stream), SlowRateLine(stream)}) {
        if (!line.isEmpty()) lines << line;
    }
    return lines;
}

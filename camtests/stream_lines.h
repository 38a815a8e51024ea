// The completion box's lines about the live stream as the camera's numbers and
// time stamps showed it; one function per line, each empty when all was well.
#pragma once

#include <QString>
#include <QStringList>

#include "capture/stream_checks.h"

// "12 frames were dropped (first after frame 3,417 in cycle 2)."
QString DroppedFramesLine(const StreamFigures& stream);
// "The camera's time ran backwards 3 times (first in cycle 4)."
QString TimeBackwardsLine(const StreamFigures& stream);
// "The camera delivered 19.1 frames a second, 23% under its 25.0."
QString SlowRateLine(const StreamFigures& stream);

// Every line above that is not empty, in that order.
QStringList StreamCheckLines(const StreamFigures& stream);

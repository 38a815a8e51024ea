// The live stream's figures as the run's JSON record keeps them.
#pragma once

#include <QJsonObject>

#include "capture/stream_checks.h"

// Every figure, and each counted cycle's own under "cycles".
QJsonObject StreamJson(const StreamFigures& stream);

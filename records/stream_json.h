// The live stream's figures as the run's JSON record keeps them.
#pragma once

#include <QJsonObject>
#include <optional>

#include "capture/stream_checks.h"

// Every figure over the run (each cycle's own are on its line in the cycles file).
QJsonObject StreamJson(const StreamFigures& stream);

// The transport's counters, each a number.
QJsonObject TransportJson(const NimbrelStreamCounters& counters);

// One counted cycle's share of the stream, with the transport's counters
// that moved in it where any but the completed buffers did.
QJsonObject CycleStreamJson(const CycleStream& cycle,
                            const std::optional<NimbrelStreamCounters>& transport);

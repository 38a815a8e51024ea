// The response test's part of a run's page: for each sweep, the level of
// the picture against the setting, with the sweep's captures beside it.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "records/run_record.h"

// Empty for a run that swept nothing. `link` makes a capture's address from
// its file name in the run's folder, as the rest of the page links them.
QString ResponseSection(const RunRecord& record,
                        const std::function<QString(const std::string&)>& link);

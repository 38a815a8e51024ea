// Local time with milliseconds (the GetLocalTime role).
#pragma once

#include <ctime>
#include <functional>

#include "platform/wintypes.h"

SYSTEMTIME GetLocalTime();

// Local calendar time of `when`, as localtime_r gives it. Throws
// std::invalid_argument when the time cannot be converted.
std::tm LocalCalendarTime(std::time_t when);

// Test-only seam: replaces the source of GetLocalTime (empty restores the clock).
void SetLocalTimeSourceForTesting(std::function<SYSTEMTIME()> source);

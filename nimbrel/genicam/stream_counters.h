// The counters an Aravis stream keeps of its own work (buffers completed and
// failed, underruns, timeouts, and for GigE Vision missing and resent
// packets), read by their names so that a transport without one reads 0.
#pragma once

#include <arv.h>

#include "nimbrel/nimbrel.h"

namespace nimbrel {

NimbrelStreamCounters ReadStreamCounters(ArvStream* stream);
// `total` plus `more`, field by field.
void AddStreamCounters(NimbrelStreamCounters& total, const NimbrelStreamCounters& more);

}  // namespace nimbrel

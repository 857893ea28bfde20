#pragma once
// The machine's own local-time conversion for the sessions text.
#include "host_link/status_text.h"

namespace vl {

// The local wall clock of an instant under the zone rules in force at that instant (daylight
// saving included).
LocalClock machine_local_clock(std::int64_t utc_ms);

}  // namespace vl

#pragma once
// The machine's own local-time conversion for the sessions text.
#include "host_link/status_text.h"

namespace vl {

// The local wall clock of an instant under the zone rules in force at that instant (daylight
// saving included).
LocalClock machine_local_clock(std::int64_t utc_ms);

// The same conversion for the texts of one status: each year's zone rules are looked up once,
// on first use, and kept by the returned function (and its copies) only. A lookup costs several
// system round trips, which a list of many sessions would otherwise pay per session.
LocalClockFn machine_local_clock_for_one_status();

}  // namespace vl

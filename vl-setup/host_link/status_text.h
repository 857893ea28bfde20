#pragma once
// The manager page's sessions text: who is connected, from where, since when and with which
// security code, or why nothing can be said.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "host_link/tray_status.h"

namespace vl {

// Hours and minutes of a wall clock.
struct LocalClock {
    int hour = 0;
    int minute = 0;
};

// Converts an instant (milliseconds since 1970-01-01T00:00:00Z) to the machine's local wall
// clock by the zone rules in force at that instant. Passed in so that tests can fix the zone;
// the Windows layer supplies one (status_text_win.h).
using LocalClockFn = std::function<LocalClock(std::int64_t utc_ms)>;

inline constexpr const char* no_status_text =
    "Hizmetin durumu alınamadı (Velmoranth hizmeti çalışıyor mu?)";

// The UTF-8 text of the sessions label for the latest tray status (nullopt: no status).
std::string session_status_text(const std::optional<TrayStatus>& status,
                                const LocalClockFn& to_local);

}  // namespace vl

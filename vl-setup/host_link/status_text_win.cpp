#include "host_link/status_text_win.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vl {

namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t filetime_epoch_offset = 116444736000000000LL;

SYSTEMTIME system_time_of(std::int64_t utc_ms) {
    const std::int64_t ticks = utc_ms * 10000 + filetime_epoch_offset;
    ULARGE_INTEGER value;
    value.QuadPart = static_cast<ULONGLONG>(ticks < 0 ? 0 : ticks);
    FILETIME file_time{value.LowPart, value.HighPart};
    SYSTEMTIME system_time{};
    FileTimeToSystemTime(&file_time, &system_time);
    return system_time;
}

// The zone rules of each year asked for, looked up once. A year whose own rules cannot be had
// gets the rules in force now, as the system's own conversion without rules would use.
class ZoneRules {
public:
    const TIME_ZONE_INFORMATION* for_year(WORD year) {
        for (const auto& [known, rules] : years_) {
            if (known == year) return rules ? &*rules : in_force_now();
        }
        std::optional<TIME_ZONE_INFORMATION> rules;
        // Not SystemTimeToTzSpecificLocalTimeEx: Wine 8 only has a stub for it that aborts.
        TIME_ZONE_INFORMATION zone{};
        if (GetTimeZoneInformationForYear(year, nullptr, &zone)) rules = zone;
        years_.emplace_back(year, rules);
        return rules ? &years_.back().second.value() : in_force_now();
    }

    // Null when not even the rules in force now can be read.
    const TIME_ZONE_INFORMATION* in_force_now() {
        if (!current_looked_up_) {
            current_looked_up_ = true;
            TIME_ZONE_INFORMATION zone{};
            if (GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID) current_ = zone;
        }
        return current_ ? &*current_ : nullptr;
    }

private:
    std::vector<std::pair<WORD, std::optional<TIME_ZONE_INFORMATION>>> years_;
    std::optional<TIME_ZONE_INFORMATION> current_;
    bool current_looked_up_ = false;
};

LocalClock local_clock_by(ZoneRules& rules, std::int64_t utc_ms) {
    const SYSTEMTIME utc = system_time_of(utc_ms);
    SYSTEMTIME local{};
    const TIME_ZONE_INFORMATION* zone = rules.for_year(utc.wYear);
    if (zone != nullptr && SystemTimeToTzSpecificLocalTime(zone, &utc, &local))
        return {local.wHour, local.wMinute};
    const TIME_ZONE_INFORMATION* now = rules.in_force_now();
    if (now == nullptr || now == zone || !SystemTimeToTzSpecificLocalTime(now, &utc, &local))
        local = utc;
    return {local.wHour, local.wMinute};
}

}  // namespace

LocalClock machine_local_clock(std::int64_t utc_ms) {
    ZoneRules rules;
    return local_clock_by(rules, utc_ms);
}

LocalClockFn machine_local_clock_for_one_status() {
    auto rules = std::make_shared<ZoneRules>();
    return [rules](std::int64_t utc_ms) { return local_clock_by(*rules, utc_ms); };
}

}  // namespace vl

#include "host_link/status_text_win.h"

#include <windows.h>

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

}  // namespace

LocalClock machine_local_clock(std::int64_t utc_ms) {
    const SYSTEMTIME utc = system_time_of(utc_ms);
    SYSTEMTIME local{};
    // The zone's rules for the instant's own year (they change over the years). Not
    // SystemTimeToTzSpecificLocalTimeEx: Wine 8 only has a stub for it that aborts.
    TIME_ZONE_INFORMATION zone{};
    const bool converted = (GetTimeZoneInformationForYear(utc.wYear, nullptr, &zone) &&
                            SystemTimeToTzSpecificLocalTime(&zone, &utc, &local)) ||
                           SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    if (!converted) local = utc;
    return {local.wHour, local.wMinute};
}

}  // namespace vl

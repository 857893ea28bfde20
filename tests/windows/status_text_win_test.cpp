#include "host_link/status_text_win.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

std::int64_t utc_now_ms() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks;
    ticks.LowPart = now.dwLowDateTime;
    ticks.HighPart = now.dwHighDateTime;
    return static_cast<std::int64_t>((ticks.QuadPart - 116444736000000000ULL) / 10000);
}

TEST(SessionStatusTextWindows, LocalClockIsTheMachinesWallClock) {
    // Retried in case a minute ends between the two readings.
    for (int tries = 0; tries < 3; ++tries) {
        SYSTEMTIME before{};
        GetLocalTime(&before);
        const vl::LocalClock clock = vl::machine_local_clock(utc_now_ms());
        SYSTEMTIME after{};
        GetLocalTime(&after);
        if (before.wMinute != after.wMinute) continue;
        EXPECT_EQ(clock.hour, before.wHour);
        EXPECT_EQ(clock.minute, before.wMinute);
        return;
    }
    FAIL() << "the minute kept changing";
}

}  // namespace

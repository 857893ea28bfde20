#include "host_link/status_text_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>

#include "support/win_test_support.h"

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

using vltest::under_wine;

struct LocalCase {
    std::int64_t utc_ms;
    int hour, minute;
};

// Central Europe: UTC+2 in summer, UTC+1 in winter.
constexpr LocalCase central_europe_cases[] = {
    {1'719'835'200'000, 14, 0},  // 2024-07-01T12:00:00Z
    {1'705'320'000'000, 13, 0},  // 2024-01-15T12:00:00Z
    {1'711'846'740'000, 1, 59},  // 2024-03-31T00:59:00Z, a minute before summer time
    {1'711'846'800'000, 3, 0},   // 2024-03-31T01:00:00Z, summer time begins
    {1'729'990'800'000, 2, 0},   // 2024-10-27T01:00:00Z, back to winter time
    {1'688'212'800'000, 14, 0},  // 2023-07-01T12:00:00Z, another year's rules
    {1'767'268'800'000, 13, 0},  // 2026-01-01T12:00:00Z
};

// Run by its own ctest entry in the zone of Central Europe (TZ=Europe/Berlin, which Wine
// follows; Windows does not).
void expect_central_europe() {
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    ASSERT_EQ(zone.Bias, -60) << "run through ctest's local-times entry (TZ=Europe/Berlin)";
    ASSERT_NE(zone.DaylightDate.wMonth, 0) << "the zone has no daylight saving time here";
}

// Whatever the season of the run itself.
TEST(LocalTimesInCentralEurope, EachInstantUsesTheRulesOfItsOwnDay) {
    if (!under_wine()) GTEST_SKIP() << "Windows takes the zone from its settings, not from TZ";
    expect_central_europe();
    if (HasFatalFailure()) return;
    for (const LocalCase& c : central_europe_cases) {
        const vl::LocalClock clock = vl::machine_local_clock(c.utc_ms);
        EXPECT_EQ(clock.hour, c.hour) << c.utc_ms;
        EXPECT_EQ(clock.minute, c.minute) << c.utc_ms;
    }
}

// One status's sessions share one converter, which looks the rules up once: each session still
// gets the rules of its own day and year, in any order.
TEST(LocalTimesInCentralEurope, OneStatusConverterUsesTheRulesOfEachInstantsDay) {
    if (!under_wine()) GTEST_SKIP() << "Windows takes the zone from its settings, not from TZ";
    expect_central_europe();
    if (HasFatalFailure()) return;
    const vl::LocalClockFn to_local = vl::machine_local_clock_for_one_status();
    for (int round = 0; round < 2; ++round) {
        for (const LocalCase& c : central_europe_cases) {
            const vl::LocalClock clock = to_local(c.utc_ms);
            EXPECT_EQ(clock.hour, c.hour) << c.utc_ms << " round " << round;
            EXPECT_EQ(clock.minute, c.minute) << c.utc_ms << " round " << round;
        }
    }
}

// US Eastern: UTC-4 in summer, UTC-5 in winter, and rules that changed in 2007 (from the first
// Sunday of April to the last of October, to the second Sunday of March to the first of
// November). An instant between the two seasons shows whether it got its own year's rules.
constexpr LocalCase us_eastern_cases[] = {
    {1'111'320'000'000, 7, 0},   // 2005-03-20T12:00:00Z, winter time then (now it is summer)
    {1'130'760'000'000, 7, 0},   // 2005-10-31T12:00:00Z, winter time again since the 30th
    {1'143'892'800'000, 7, 0},   // 2006-04-01T12:00:00Z, the day before summer time began
    {1'173'700'800'000, 8, 0},   // 2007-03-12T12:00:00Z, summer time since the day before
    {1'729'987'200'000, 20, 0},  // 2024-10-27T00:00:00Z, summer time until November
    {1'730'721'600'000, 7, 0},   // 2024-11-04T12:00:00Z, winter time since the day before
    // Years before the zone's rules are known year by year (Wine knows none before 2000),
    // where every set of its rules agrees.
    {646'848'000'000, 12, 0},   // 1990-07-01T16:00:00Z
    {632'422'800'000, 12, 0},   // 1990-01-15T17:00:00Z
    {-14'182'980'000, 16, 17},  // 1969-07-20T20:17:00Z
};

// Run by its own ctest entry in the zone of New York (TZ=America/New_York).
void expect_us_eastern() {
    TIME_ZONE_INFORMATION zone{};
    GetTimeZoneInformation(&zone);
    ASSERT_EQ(zone.Bias, 300) << "run through ctest's local-times-us-eastern entry "
                                 "(TZ=America/New_York)";
    ASSERT_NE(zone.DaylightDate.wMonth, 0) << "the zone has no daylight saving time here";
}

TEST(LocalTimesInUsEastern, EachInstantUsesTheRulesOfItsOwnYear) {
    if (!under_wine()) GTEST_SKIP() << "Windows takes the zone from its settings, not from TZ";
    expect_us_eastern();
    if (HasFatalFailure()) return;
    for (const LocalCase& c : us_eastern_cases) {
        const vl::LocalClock clock = vl::machine_local_clock(c.utc_ms);
        EXPECT_EQ(clock.hour, c.hour) << c.utc_ms;
        EXPECT_EQ(clock.minute, c.minute) << c.utc_ms;
    }
}

// The rules one converter keeps are each year's own, whichever year came first.
TEST(LocalTimesInUsEastern, OneStatusConverterKeepsEachYearsOwnRules) {
    if (!under_wine()) GTEST_SKIP() << "Windows takes the zone from its settings, not from TZ";
    expect_us_eastern();
    if (HasFatalFailure()) return;
    const vl::LocalClockFn to_local = vl::machine_local_clock_for_one_status();
    for (int round = 0; round < 2; ++round) {
        for (auto c = std::rbegin(us_eastern_cases); c != std::rend(us_eastern_cases); ++c) {
            const vl::LocalClock clock = to_local(c->utc_ms);
            EXPECT_EQ(clock.hour, c->hour) << c->utc_ms << " round " << round;
            EXPECT_EQ(clock.minute, c->minute) << c->utc_ms << " round " << round;
        }
    }
}

}  // namespace

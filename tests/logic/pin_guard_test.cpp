// The stand-in service's PIN guard: every attempt is counted on the disk before the PIN is
// compared, so an attempt that cannot be counted gets no answer.
#include "service/pin_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vlhost::HostState;

constexpr std::int64_t now = 1'766'361'600'000;
constexpr std::string_view right_pin = "4821";

// The caller's side of check_pin: the state it holds, what reached the disk, and the order in
// which the guard saved and compared.
struct Guard {
    HostState state;
    HostState disk;
    bool disk_full = false;
    std::int64_t now = ::now;  // the clock the attempts are made at
    std::vector<std::string> events;

    vlhost::Done attempt(std::string_view pin) {
        return vlhost::check_pin(
            state, pin, now,
            [&](std::string_view tried, const HostState&) -> vlhost::Outcome<bool> {
                events.push_back("compare");
                return tried == right_pin;
            },
            [&](const HostState& saved) -> vlhost::Done {
                if (disk_full)
                    return vlhost::fail("secrets.bin yazılamadı",
                                        "There is not enough space on the disk. (os error 112)");
                events.push_back("save " + std::to_string(saved.failed_pin_attempts));
                disk = saved;
                return {};
            });
    }
};

TEST(PinGuard, EachAttemptIsSavedAsWrongBeforeThePinIsCompared) {
    Guard guard;
    ASSERT_FALSE(guard.attempt("0000"));
    EXPECT_EQ(guard.disk.failed_pin_attempts, 1u);
    EXPECT_EQ(guard.state, guard.disk);
    ASSERT_TRUE(guard.attempt(right_pin));
    EXPECT_EQ(guard.events, (std::vector<std::string>{"save 1", "compare", "save 2", "compare"}));
    EXPECT_EQ(guard.disk.failed_pin_attempts, 2u);  // until the caller saves the reset
    EXPECT_EQ(guard.state.failed_pin_attempts, 0u);
    EXPECT_EQ(guard.state.locked_until_ms, 0);
}

TEST(PinGuard, TheFifthWrongPinIsOnTheDiskAsALockout) {
    Guard guard;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(guard.attempt("0000"));
    EXPECT_EQ(guard.disk.locked_until_ms, now + vlhost::lockout_ms);
    EXPECT_EQ(guard.state, guard.disk);
    const auto refused = guard.attempt(right_pin);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().message.starts_with("Çok fazla yanlış PIN denendi"));
}

// A lockout starts the count afresh: once it has run out, five wrong PINs in a row lock again,
// not the first one.
TEST(PinGuard, AfterALockoutFiveNewWrongPinsLockAgain) {
    Guard guard;
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(guard.attempt("0000"));
    ASSERT_EQ(guard.disk.locked_until_ms, now + vlhost::lockout_ms);
    EXPECT_EQ(guard.disk.failed_pin_attempts, 0u);
    guard.now = now + vlhost::lockout_ms;  // the lockout is over
    for (int i = 1; i <= 4; ++i) {
        const auto refused = guard.attempt("0000");
        ASSERT_FALSE(refused) << "wrong PIN " << i << " after the lockout";
        EXPECT_EQ(refused.error().message, vlhost::wrong_pin_message)
            << "wrong PIN " << i << " after the lockout";
        EXPECT_EQ(guard.disk.failed_pin_attempts, static_cast<std::uint32_t>(i));
        EXPECT_EQ(guard.disk.locked_until_ms, 0);
    }
    ASSERT_FALSE(guard.attempt("0000"));
    EXPECT_EQ(guard.disk.locked_until_ms, guard.now + vlhost::lockout_ms);
}

// The right PIN once the lockout has run out is taken, and clears the count.
TEST(PinGuard, TheRightPinAfterTheLockoutIsTaken) {
    Guard guard;
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(guard.attempt("0000"));
    guard.now = now + vlhost::lockout_ms - 1;
    ASSERT_FALSE(guard.attempt(right_pin));  // a millisecond too early
    guard.now = now + vlhost::lockout_ms;
    ASSERT_TRUE(guard.attempt(right_pin));
    EXPECT_EQ(guard.state.failed_pin_attempts, 0u);
    EXPECT_EQ(guard.state.locked_until_ms, 0);
}

TEST(PinGuard, AnAttemptThatCannotBeSavedIsRefusedUncompared) {
    Guard guard;
    ASSERT_FALSE(guard.attempt("0000"));
    guard.disk_full = true;
    const HostState before = guard.state;
    for (const std::string_view pin : {"0000", "1111", "2222", "3333", "4444", "5555", "4821"}) {
        const auto refused = guard.attempt(pin);
        ASSERT_FALSE(refused) << pin;
        EXPECT_EQ(refused.error().message, vlhost::attempt_not_saved_message);
        EXPECT_EQ(
            refused.error().causes,
            (std::vector<std::string>{"secrets.bin yazılamadı",
                                      "There is not enough space on the disk. (os error 112)"}));
        EXPECT_EQ(refused.error().exit_code, 1);
    }
    EXPECT_EQ(guard.events, (std::vector<std::string>{"save 1", "compare"}));
    EXPECT_EQ(guard.state, before);
    // With room on the disk again the right PIN is taken.
    guard.disk_full = false;
    EXPECT_TRUE(guard.attempt(right_pin));
}

}  // namespace

/*
 * Decides whether a PIN is accepted and keeps the count that leads to a lockout. check_pin()
 * refuses while locked, then saves the attempt as wrong through the StateSaver, and only then
 * calls the PinMatcher. The caller's state changes after the comparison, so a refusal for a
 * lockout or a failed save leaves it untouched.
 */
#include "service/pin_guard.h"

#include <algorithm>

namespace vlhost {

bool is_well_formed_pin(std::string_view pin) {
    if (pin.size() != 4) return false;
    for (char c : pin)
        if (c < '0' || c > '9') return false;
    return true;
}

bool is_locked(const HostState& state, std::int64_t now_ms) {
    return state.locked_until_ms > now_ms;
}

std::string lockout_message(std::int64_t locked_until_ms, std::int64_t now_ms) {
    const std::int64_t minute = 60 * 1000;
    // Rounds up to whole minutes: 61000 ms left gives 120999 / 60000 = 2.
    const std::int64_t minutes =
        std::max<std::int64_t>(1, (locked_until_ms - now_ms + minute - 1) / minute);
    return "Çok fazla yanlış PIN denendi; " + std::to_string(minutes) +
           " dakika sonra yeniden deneyin";
}

namespace {

// The state as it is after a wrong PIN at now_ms.
HostState counted_as_wrong(HostState state, std::int64_t now_ms) {
    state.locked_until_ms = 0;
    // The fifth wrong PIN sets the lock and restarts the count at 0, which gives five new tries
    // once the lock ends.
    if (++state.failed_pin_attempts >= wrong_pins_before_lockout) {
        state.failed_pin_attempts = 0;
        state.locked_until_ms = now_ms + lockout_ms;
    }
    return state;
}

}  // namespace

Done check_pin(HostState& state, std::string_view pin, std::int64_t now_ms,
               const PinMatcher& matches, const StateSaver& save) {
    if (is_locked(state, now_ms)) return fail(lockout_message(state.locked_until_ms, now_ms));
    const HostState wrong = counted_as_wrong(state, now_ms);
    if (auto saved = save(wrong); !saved) {
        Failure refused{std::string(attempt_not_saved_message), {saved.error().message}, 1};
        for (const auto& cause : saved.error().causes) refused.causes.push_back(cause);
        return std::unexpected(refused);
    }
    auto matched = matches(pin, state);
    if (!matched || !*matched) {
        state = wrong;  // as saved
        if (!matched) return std::unexpected(matched.error());
        return fail(std::string(wrong_pin_message));
    }
    // The saved copy still counts this attempt as wrong, perhaps with a lock, until the caller
    // saves this state.
    state.failed_pin_attempts = 0;
    state.locked_until_ms = 0;
    return {};
}

}  // namespace vlhost

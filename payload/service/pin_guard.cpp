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
    const std::int64_t minutes =
        std::max<std::int64_t>(1, (locked_until_ms - now_ms + minute - 1) / minute);
    return "Çok fazla yanlış PIN denendi; " + std::to_string(minutes) +
           " dakika sonra yeniden deneyin";
}

Done check_pin(HostState& state, std::string_view pin, std::int64_t now_ms,
               const PinMatcher& matches) {
    if (is_locked(state, now_ms)) return fail(lockout_message(state.locked_until_ms, now_ms));
    state.locked_until_ms = 0;
    auto matched = matches(pin, state);
    if (!matched) return std::unexpected(matched.error());
    if (*matched) {
        state.failed_pin_attempts = 0;
        return {};
    }
    if (++state.failed_pin_attempts >= wrong_pins_before_lockout) {
        state.failed_pin_attempts = 0;
        state.locked_until_ms = now_ms + lockout_ms;
    }
    return fail(std::string(wrong_pin_message));
}

}  // namespace vlhost

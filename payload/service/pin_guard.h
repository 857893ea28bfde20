#pragma once
// Checking a PIN against the stored hash, with the lockout after too many wrong PINs in a row.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "service/failure.h"
#include "service/host_state.h"

namespace vlhost {

inline constexpr std::uint32_t wrong_pins_before_lockout = 5;
inline constexpr std::int64_t lockout_ms = 5 * 60 * 1000;

inline constexpr std::string_view wrong_pin_message = "PIN yanlış";
inline constexpr std::string_view bad_new_pin_message = "PIN tam olarak 4 rakam olmalıdır.";

// Exactly four ASCII digits.
bool is_well_formed_pin(std::string_view pin);
// "Çok fazla yanlış PIN denendi; N dakika sonra yeniden deneyin" while locked.
std::string lockout_message(std::int64_t locked_until_ms, std::int64_t now_ms);
bool is_locked(const HostState& state, std::int64_t now_ms);

inline constexpr std::string_view attempt_not_saved_message =
    "PIN denemesi kaydedilemedi; PIN denetlenmedi";

using PinMatcher = std::function<Outcome<bool>(std::string_view pin, const HostState& state)>;
// Writes the state to secrets.bin.
using StateSaver = std::function<Done(const HostState& state)>;

// Accepts the PIN or fails with the wrong-PIN, lockout or attempt-not-saved message. Every
// attempt is saved as a wrong one before the PIN is compared: when that save fails the attempt
// is refused uncompared, so a full disk cannot give unlimited guesses. A right PIN resets the
// counter in `state` afterwards; the caller saves that. While locked out the PIN is not even
// compared, so a right PIN is refused as well.
Done check_pin(HostState& state, std::string_view pin, std::int64_t now_ms,
               const PinMatcher& matches, const StateSaver& save);

}  // namespace vlhost

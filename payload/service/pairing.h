#pragma once
// Pairing codes (short-lived, handed to a new controlling device) and the host's display code
// (stable, derived from the identity).
#include <cstdint>
#include <string>

#include "service/failure.h"
#include "service/host_state.h"

namespace vlhost {

inline constexpr std::int64_t pairing_code_lifetime_ms = 10 * 60 * 1000;
inline constexpr size_t pairing_code_length = 8;

// Letters and digits that cannot be misread for each other (no 0/O, 1/I/L).
Outcome<std::string> new_pairing_code();
// Puts a fresh code valid from now on for ten minutes into the state.
Done issue_pairing_code(HostState& state, std::int64_t now_ms);
bool pairing_code_valid(const HostState& state, std::int64_t now_ms);
// Nine digits in groups of three ("482 193 007"); empty before the first setup.
std::string display_code(const HostState& state);
// "2026-12-22T01:05:34Z".
std::string utc_text(std::int64_t unix_ms);

}  // namespace vlhost

#pragma once
// The PIN's slow salted hash and the random bytes for identities, salts and pairing codes, both
// from CNG. bcrypt.dll is not one of the DLLs Windows always takes from its own folder, so it is
// loaded at run time from the system folder only, never linked.
#include <cstdint>
#include <span>
#include <string_view>

#include "service/failure.h"
#include "service/host_state.h"

namespace vlhost {

// Iterations for a new hash. A four-digit PIN has only 10,000 values, so the lockout and the
// folder's access list carry most of the protection; the hash keeps a copied file from giving
// the PIN away at a glance and makes each guess cost real time.
inline constexpr std::uint32_t pin_hash_iterations = 200'000;

Done random_bytes(std::span<std::uint8_t> out);
Outcome<PinHash> pin_hash(std::string_view pin, const Salt& salt, std::uint32_t iterations);
// Compares in constant time.
Outcome<bool> pin_matches(std::string_view pin, const HostState& state);

}  // namespace vlhost

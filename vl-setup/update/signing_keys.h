#pragma once
// The signing keys a signed manager accepts on a downloaded installer, each named by the
// SHA-256 of its certificate's public key (SubjectPublicKeyInfo, DER) as 64 lower-case hex
// digits. A name can be copied by anyone who makes a certificate; the key cannot.
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// The running program's own key first, then each key of `next_keys` (the build's list,
// separated by commas; empty parts are skipped), so that a release can move to a new key.
std::vector<std::string> accepted_signing_keys(std::string_view own_key,
                                               std::string_view next_keys);

}  // namespace vl

#pragma once
// Authenticode: a downloaded installer runs with our rights, so when the running program is
// signed, only an installer signed with the same key, or with one of the next keys this build
// names (signing_keys.h), may take over. The key, not the certificate's names: anyone can make
// a certificate with our subject and issuer. An unsigned running program (a developer build)
// leaves the SHA-256 check alone to decide.
#include <windows.h>

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "support/error.h"

namespace vl {

// Who signed a file: the SHA-256 of its signing certificate's public key (SubjectPublicKeyInfo,
// DER) in 64 lower-case hex digits.
struct Signer {
    std::string key_sha256;
    bool operator==(const Signer&) const = default;
};

// The file's signer, whether or not its chain is trusted here; nullopt when it carries no
// signature. Fails with "bu programın imzası okunamadı" when it is signed but the signer
// cannot be read.
Result<std::optional<Signer>> program_signer(const std::filesystem::path& file);

// Succeeds when the open file carries a valid signature whose key is one of `accepted_keys`.
// Otherwise fails with "indirilen dosya bu programın yayıncısı tarafından imzalanmamış;
// başlatılmadı" and why as its cause.
Status check_signed_by(HANDLE file, const std::filesystem::path& shown_as,
                       std::span<const std::string> accepted_keys);

}  // namespace vl

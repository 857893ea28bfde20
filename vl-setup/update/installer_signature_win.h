#pragma once
// Authenticode: a downloaded installer runs with our rights, so when the running program is
// signed, only an installer signed by the same certificate holder may take over. An unsigned
// running program (a developer build) leaves the SHA-256 check alone to decide.
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/error.h"

namespace vl {

// Who signed a file: the subject and issuer names of its signing certificate, as encoded there.
struct Signer {
    std::string subject;
    std::string issuer;
    bool operator==(const Signer&) const = default;
};

// The file's signer, whether or not its chain is trusted here; nullopt when it carries no
// signature. Fails with "bu programın imzası okunamadı" when it is signed but the signer
// cannot be read.
Result<std::optional<Signer>> program_signer(const std::filesystem::path& file);

// Succeeds when the open file carries a valid signature by `expected`. Otherwise fails with
// "indirilen dosya bu programın yayıncısı tarafından imzalanmamış; başlatılmadı" and why as its
// cause.
Status check_signed_by(HANDLE file, const std::filesystem::path& shown_as, const Signer& expected);

}  // namespace vl

#pragma once
// SHA-256 digests through the system's CNG (bcrypt.dll, loaded from the system folder).
#include <filesystem>
#include <string>
#include <string_view>

#include "support/error.h"

namespace vl {

// The digest text (64 lower-case hex digits) of the bytes.
Result<std::string> sha256_text(std::string_view bytes);

// Reads the whole file and returns its digest text. A read failure is "<path> okunamadı" with
// the system error as its cause.
Result<std::string> file_sha256_text(const std::filesystem::path& file);

}  // namespace vl

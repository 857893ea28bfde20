#pragma once
// SHA-256 digests through the system's CNG (bcrypt.dll, loaded from the system folder). Files
// are read in chunks, so a digest needs a fixed, small amount of memory whatever their size.
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "support/error.h"
#include "support/handles_win.h"

namespace vl {

// The digest text (64 lower-case hex digits) of the bytes.
Result<std::string> sha256_text(std::string_view bytes);

// Opens the file for reading and returns its digest text. A failure is "<path> okunamadı" with
// the system error as its cause.
Result<std::string> file_sha256_text(const std::filesystem::path& file);

// Opens the file for reading, sharing it for reading only: while the handle is open nobody can
// write, rename or delete it, so what is checked through it is what is later started. A
// failure is "<path> okunamadı" with the system error as its cause.
Result<UniqueFile> open_unchangeable(const std::filesystem::path& file);

// The digest text of everything the open file holds, read from its start through the handle;
// `shown_as` names the file in "<path> okunamadı".
Result<std::string> handle_sha256_text(HANDLE file, const std::filesystem::path& shown_as);

}  // namespace vl

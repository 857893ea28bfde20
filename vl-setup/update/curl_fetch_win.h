#pragma once
// curl.exe from the system folder, the one way documents are fetched from the web origin.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/error.h"

namespace vl {

// curl.exe in the system folder (GetSystemDirectoryW), or C:\Windows\System32\curl.exe when
// the system cannot tell its folder.
std::filesystem::path curl_program();

// Runs curl hidden with the fixed arguments, "--max-filesize" max_bytes and then these; its
// standard output on exit code 0. Fails with "curl.exe çalıştırılamadı" (cause: the launch
// error) or with "sunucuya ulaşılamadı (" + curl's trimmed error text + ")". A document larger
// than max_bytes fails the same way, with size_limit_cause as the cause; standard output is
// never kept beyond max_bytes either, whatever curl does. With output_file (the file curl was
// told to write with "-o"), that file's size is watched while curl runs and curl is ended once
// it passes max_bytes, with the same failure: curl keeps to "--max-filesize" only when the
// server announces a length, not for a body sent in chunks.
Result<std::string> curl_fetch(const std::vector<std::string>& arguments, std::size_t max_bytes,
                               const std::filesystem::path& output_file = {});

}  // namespace vl

#pragma once
// curl.exe from the system folder, the one way documents are fetched from the web origin.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "support/error.h"

namespace vl {

// %SystemRoot%\System32\curl.exe, or C:\Windows\System32\curl.exe when SystemRoot is unset.
std::filesystem::path curl_program();

// Runs curl hidden with the fixed arguments, what the network asks (the system's proxy for the
// address, which is the last argument), "--max-filesize" max_bytes and then these; its
// standard output on exit code 0. Fails with "curl.exe çalıştırılamadı" (cause: the launch
// error) or with "sunucuya ulaşılamadı (" + curl's trimmed error text + ")". A document larger
// than max_bytes fails the same way, with size_limit_cause as the cause; standard output is
// never kept beyond max_bytes either, whatever curl does.
Result<std::string> curl_fetch(const std::vector<std::string>& arguments, std::size_t max_bytes);

}  // namespace vl

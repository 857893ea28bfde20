#pragma once
// curl.exe from the system folder, the one way documents are fetched from the web origin.
#include <filesystem>
#include <string>
#include <vector>

#include "support/error.h"

namespace vl {

// %SystemRoot%\System32\curl.exe, or C:\Windows\System32\curl.exe when SystemRoot is unset.
std::filesystem::path curl_program();

// Runs curl hidden with the fixed arguments and then these; its standard output on exit code 0.
// Fails with "curl.exe çalıştırılamadı" (cause: the launch error) or with
// "sunucuya ulaşılamadı (" + curl's trimmed error text + ")".
Result<std::string> curl_fetch(const std::vector<std::string>& arguments);

}  // namespace vl

#pragma once
// How curl is asked for a document and how its failure reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

// "-fsSL --proto =https --tlsv1.2" and then the caller's arguments: fail on an HTTP error
// status, print only errors, follow redirects, HTTPS only (also when redirected), TLS 1.2+.
std::vector<std::string> curl_arguments(const std::vector<std::string>& caller_arguments);

// "sunucuya ulaşılamadı (" + curl's standard error, lossy UTF-8, white space trimmed + ")"
std::string curl_failure_text(std::string_view stderr_bytes);

// curl's exit code when a document is larger than its "--max-filesize".
inline constexpr std::uint32_t curl_file_too_large = 63;

// The cause added to a fetch that went past its size limit: "en çok 64 KiB kabul edilir".
std::string size_limit_cause(std::size_t max_bytes);

}  // namespace vl

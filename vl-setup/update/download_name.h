#pragma once
// The local name of a downloaded installer: the manifest's own file name is never used on
// disk, so a release cannot choose where it lands.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace vl {

// The ASCII letters, digits and dots of the label, in order, at most the first 20.
std::string cleaned_version(std::string_view version);
// Whole milliseconds since 1970-01-01 UTC; 0 for an earlier clock.
std::uint64_t unix_milliseconds(std::chrono::system_clock::time_point now);
// "Velmoranth-Setup-" + cleaned version + "-" + milliseconds + ".exe"
std::string local_installer_name(std::string_view version, std::uint64_t milliseconds);

}  // namespace vl

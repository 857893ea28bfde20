#pragma once
// Names of files set aside because they were in use: "<file name>.eski-<milliseconds>"; and of
// the new bytes written beside a file before they take its name: "<file name>.eski-yeni".
#include <cstdint>
#include <string>
#include <string_view>

namespace vl {

// ms: whole milliseconds since 1970-01-01 UTC; a negative clock reading counts as 0.
std::string aside_file_name(std::string_view file_name, std::int64_t ms);

// Carries the marker, so a copy left behind by a failed write is a leftover too.
std::string new_file_name(std::string_view file_name);

// Any name containing ".eski-" (letter case matters) is a leftover of an earlier run.
bool is_leftover_name(std::string_view name);

}  // namespace vl

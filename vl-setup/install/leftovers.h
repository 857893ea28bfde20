#pragma once
// Names of files set aside because they were in use: "<file name>.eski-<milliseconds>".
#include <cstdint>
#include <string>
#include <string_view>

namespace vl {

// ms: whole milliseconds since 1970-01-01 UTC; a negative clock reading counts as 0.
std::string aside_file_name(std::string_view file_name, std::int64_t ms);

// Any name containing ".eski-" (letter case matters) is a leftover of an earlier run.
bool is_leftover_name(std::string_view name);

}  // namespace vl

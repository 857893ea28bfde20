#pragma once
// An RFC 3339 date-time as an instant: YYYY-MM-DDTHH:MM:SS, an optional fraction of a second,
// then "Z" or a numeric offset; the letters in either case.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vl {

// Milliseconds since the epoch in UTC (finer fractions are cut off toward the past); the
// offset is not kept.
std::optional<std::int64_t> parse_rfc3339_utc_ms(std::string_view text);

}  // namespace vl

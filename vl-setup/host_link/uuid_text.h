#pragma once
// A UUID written as text: 32 hexadecimal digits in either case, hyphenated 8-4-4-4-12 or not,
// the hyphenated form in braces, or the URN form ("urn:uuid:" in either case).
#include <optional>
#include <string_view>

#include "host_link/tray_status.h"

namespace vl {

std::optional<Uuid> parse_uuid(std::string_view text);

}  // namespace vl

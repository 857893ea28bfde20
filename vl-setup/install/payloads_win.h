#pragma once
// The host programs carried inside this executable, as read-only bytes of its own image.
#include <cstdint>
#include <span>
#include <string_view>

#include "support/error.h"

namespace vl {

enum class Payload { Service, Session, Tray };

struct PayloadInfo {
    Payload payload;
    std::string_view file_name;  // the name in the install folder
    int resource_id;
};

// In the order the install procedure writes them.
std::span<const PayloadInfo> payload_table();

// The embedded bytes, without a copy. A missing, unreadable or empty resource (a broken build)
// is an error whose message names the payload.
Result<std::span<const std::uint8_t>> payload_bytes(Payload payload);

}  // namespace vl

#pragma once
// The records the host service publishes on the tray pipe that the manager keeps.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vl {

using Uuid = std::array<std::uint8_t, 16>;

struct ActiveSessionInfo {
    Uuid session_id{};
    std::string controller_label;
    std::string user_email;  // empty when absent
    std::string client_ip;
    std::int64_t started_at_ms = 0;  // instant in UTC, milliseconds since 1970-01-01T00:00:00Z
    std::string sas;
    bool operator==(const ActiveSessionInfo&) const = default;
};

// What the manager keeps of a Status message.
struct TrayStatus {
    std::vector<ActiveSessionInfo> active_sessions;  // in the order received
    bool remote_access_enabled = false;
    bool operator==(const TrayStatus&) const = default;
};

}  // namespace vl

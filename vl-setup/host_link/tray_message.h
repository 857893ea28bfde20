#pragma once
// The messages the host service writes on the tray pipe: length-prefixed frames, each holding
// one JSON object whose "op" member names the variant. Readers are strict: anything that is
// not exactly one of the five shapes is rejected, and the rejection is never shown.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host_link/rfc3339_time.h"  // the decoder's text forms, also for tests
#include "host_link/tray_frame.h"
#include "host_link/tray_status.h"
#include "host_link/uuid_text.h"  // the decoder's text forms, also for tests
#include "support/error.h"

namespace vl {

namespace tray {

struct Status {
    bool signaling_online = false;
    bool remote_access_enabled = false;
    bool locked_by_host = false;
    bool paired = false;
    std::string display_code;
    std::vector<ActiveSessionInfo> active_sessions;
    bool remote_pin_locked = false;
    bool operator==(const Status&) const = default;
};

struct ApprovalRequest {
    Uuid request_id{};
    std::string controller_label;
    std::string fingerprint;
    std::string user_email;
    std::string client_ip;
    bool operator==(const ApprovalRequest&) const = default;
};

struct SessionNotice {
    bool started = false;
    ActiveSessionInfo info;
    bool operator==(const SessionNotice&) const = default;
};

struct PairingCode {
    std::optional<std::string> code;  // null and absence both mean no code
    std::string display_code;
    std::optional<std::string> error;  // null and absence both mean no error
    bool operator==(const PairingCode&) const = default;
};

struct SendFilesResult {
    bool ok = false;
    std::string message;
    bool no_session = false;
    bool operator==(const SendFilesResult&) const = default;
};

}  // namespace tray

// In the order of the tags "status", "approval_request", "session_notice", "pairing_code",
// "send_files_result".
using ServiceToTray = std::variant<tray::Status, tray::ApprovalRequest, tray::SessionNotice,
                                   tray::PairingCode, tray::SendFilesResult>;

// One frame body to one message, or the reason it was rejected (for tests and debugging only).
// Only the object form is read; the positional array form is not accepted.
Result<ServiceToTray> decode_service_to_tray(std::string_view body);

// What the manager keeps of a message: a TrayStatus for a Status, nothing for the others.
std::optional<TrayStatus> tray_status_of(const ServiceToTray& message);

}  // namespace vl

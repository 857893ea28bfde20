#pragma once
// Reading what the host service program answers: its error report and its JSON answer line.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/error.h"

namespace vl {

struct PairingCodeReply {
    std::optional<std::string> pairing_code;
    std::string display_code;  // empty when the service gave none
    bool operator==(const PairingCodeReply&) const = default;
};

enum class RemoteAccessState { NotReported, Off, On };

// One line of text from the service's error report ("Error: " line, optional "Caused by:").
std::string extract_service_error(std::string_view report);

// The JSON value of the last line of standard output that begins with "{".
Result<nlohmann::json> parse_last_json_line(std::string_view stdout_bytes);

}  // namespace vl

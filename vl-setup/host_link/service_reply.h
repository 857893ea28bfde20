#pragma once
// Reading what the host service program answers: its error report and its JSON answer line.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "support/error.h"

namespace vl {

struct PairingCodeReply {
    std::optional<std::string> pairing_code;
    std::string display_code;  // empty when the service gave none
    bool operator==(const PairingCodeReply&) const = default;
};

enum class RemoteAccessState { NotReported, Off, On };

// One line of text from the service's error report: the message of its "Error: " line, with
// the last cause of its "Caused by:" block in parentheses (number dropped) when that differs.
// Without an "Error: " line, the whole report trimmed of white space.
std::string extract_service_error(std::string_view report);

// The message of a failed run: standard error decoded (lossy UTF-8) and read as above, or
// "İşlem başarısız" when that leaves nothing.
std::string service_failure_message(std::string_view stderr_bytes);

// The answer on standard output: the last line whose first character other than white space
// is "{", parsed whole as one JSON value (lines before it are never looked at). The JSON
// reader's message when it does not parse, "Beklenmeyen çıktı" when there is no such line.
Result<nlohmann::json> parse_last_json_line(std::string_view stdout_bytes);

// What the operations take from the answer object.
// setup: a "pairing_code" that is not a string is simply absent.
PairingCodeReply read_setup_answer(const nlohmann::json& answer);
// pairing-code: the code must be a string, otherwise "kod yok".
Result<PairingCodeReply> read_pairing_code_answer(const nlohmann::json& answer);
// unlock: anything but a boolean "remote_access_enabled" is not reported, never an error.
RemoteAccessState read_unlock_answer(const nlohmann::json& answer);
// enable-access / disable-access: "remote_access_enabled" must be the boolean asked for,
// otherwise "hizmet beklenen yanıtı vermedi".
Status check_access_answer(const nlohmann::json& answer, bool enabled);

}  // namespace vl

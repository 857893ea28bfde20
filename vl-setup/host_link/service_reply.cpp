/*
 * Interprets the output of the service program. The error report on stderr is boiled down to one
 * message for the owner, and the last JSON line on stdout is parsed and then read member by
 * member. Both are decoded before they are split, and the lines are views into the decoded text,
 * which must outlive them. A member that is absent or of the wrong type becomes nullopt, and the
 * reader of that answer decides whether this is an error.
 */
#include "host_link/service_reply.h"

#include <algorithm>
#include <vector>

#include "support/json_text.h"
#include "support/shown_text.h"
#include "support/unicode_space.h"
#include "support/utf.h"

namespace vl {

namespace {

constexpr std::string_view error_prefix = "Error: ";

// The most characters of the service's own words that reach the owner.
constexpr std::size_t max_shown_error = 300;

std::string decode_lossy(std::string_view bytes) {
    return utf16_to_utf8_lossy(utf8_to_utf16(bytes));
}

// Cut at each LF, a CR right before it going too; a text that ends with LF has no empty
// last line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto lf = text.find('\n');
        // With no LF left, lf is npos and substr takes the whole rest. "a\r\nb" gives "a" and "b".
        std::string_view line = text.substr(0, lf);
        if (lf != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// "0: 404: text" reads "404: text": only the first number is the report's own.
std::string without_cause_number(std::string cause) {
    const auto colon = cause.find(": ");
    if (colon == std::string::npos) return cause;
    // A cause such as "access: denied" has letters before the colon and stays whole. A cause that
    // begins with ": " has nothing there, which counts as numbered, so the colon goes.
    const bool numbered = std::all_of(cause.begin(), cause.begin() + static_cast<long>(colon),
                                      [](char c) { return c >= '0' && c <= '9'; });
    return numbered ? cause.substr(colon + 2) : cause;
}

std::optional<std::string> last_cause(const std::vector<std::string_view>& lines) {
    const auto caused_by = std::find_if(lines.begin(), lines.end(), [](std::string_view line) {
        return trim_unicode_space(line) == "Caused by:";
    });
    if (caused_by == lines.end()) return std::nullopt;
    // Walks up from the last line, so the last non-empty cause is the one reported. The reverse
    // end made from caused_by + 1 stops just before the heading, which is thus not taken for a
    // cause.
    for (auto it = lines.rbegin(); it != std::make_reverse_iterator(caused_by + 1); ++it) {
        std::string cause = trim_unicode_space(*it);
        if (!cause.empty()) return without_cause_number(std::move(cause));
    }
    return std::nullopt;
}

const nlohmann::json* member(const nlohmann::json& answer, const char* key) {
    if (!answer.is_object()) return nullptr;
    const auto it = answer.find(key);
    // The pointer leads into the answer and is valid only while that object lives unchanged. Null
    // stands both for a missing key and for an answer that is no object.
    return it == answer.end() ? nullptr : &*it;
}

std::optional<std::string> string_member(const nlohmann::json& answer, const char* key) {
    const nlohmann::json* value = member(answer, key);
    // get would throw on a value of another type, so the type is tested first.
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> bool_member(const nlohmann::json& answer, const char* key) {
    const nlohmann::json* value = member(answer, key);
    if (value == nullptr || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

}  // namespace

std::string extract_service_error(std::string_view report) {
    const auto lines = lines_of(report);
    const auto error_line = std::find_if(lines.begin(), lines.end(), [](std::string_view line) {
        return line.starts_with(error_prefix);
    });
    // Without an "Error: " line the whole report is the message. It can be empty, which
    // service_failure_message replaces with a general text.
    if (error_line == lines.end()) return trim_unicode_space(report);
    const std::string message(error_line->substr(error_prefix.size()));
    const auto cause = last_cause(lines);
    // "Error: setup failed" with the cause "0: port busy" reads "setup failed (port busy)"; a
    // cause equal to the message is not repeated.
    if (!cause || *cause == message) return message;
    return message + " (" + *cause + ")";
}

std::string service_failure_message(std::string_view stderr_bytes) {
    std::string message = extract_service_error(decode_lossy(stderr_bytes));
    // Shown in message boxes, where the report's own line breaks belong to it.
    return message.empty() ? "İşlem başarısız"
                           : shown_text_with_line_breaks(message, max_shown_error);
}

Result<nlohmann::json> parse_last_json_line(std::string_view stdout_bytes) {
    const std::string text = decode_lossy(stdout_bytes);
    const auto lines = lines_of(text);
    // Searches from the end, so that other output before the answer, or after it, is passed over
    // as long as it does not open a later line with a brace.
    const auto answer = std::find_if(lines.rbegin(), lines.rend(), [](std::string_view line) {
        return trim_unicode_space(line).starts_with('{');
    });
    if (answer == lines.rend()) return fail("Beklenmeyen çıktı");
    if (holds_nul_byte(*answer)) return fail(json_nul_byte_text);
    try {
        // The brace only marks a candidate: an object cut short throws here, and the catch turns
        // that into a failed Result.
        return nlohmann::json::parse(answer->begin(), answer->end());
    } catch (const nlohmann::json::exception& e) {
        // The reader's message quotes what it read of the service's output.
        return fail(shown_text(e.what(), max_shown_error));
    }
}

PairingCodeReply read_setup_answer(const nlohmann::json& answer) {
    // A missing pairing_code stays nullopt for the caller to judge, while a missing display_code
    // becomes an empty text.
    return {string_member(answer, "pairing_code"),
            string_member(answer, "display_code").value_or("")};
}

Result<PairingCodeReply> read_pairing_code_answer(const nlohmann::json& answer) {
    PairingCodeReply reply = read_setup_answer(answer);
    if (!reply.pairing_code) return fail("kod yok");
    return reply;
}

RemoteAccessState read_unlock_answer(const nlohmann::json& answer) {
    const auto enabled = bool_member(answer, "remote_access_enabled");
    if (!enabled) return RemoteAccessState::NotReported;
    return *enabled ? RemoteAccessState::On : RemoteAccessState::Off;
}

Status check_access_answer(const nlohmann::json& answer, bool enabled) {
    // Compares an optional with a bool: nullopt differs from both true and false, so a member that
    // is missing or not a boolean fails as well.
    if (bool_member(answer, "remote_access_enabled") != enabled) {
        return fail("hizmet beklenen yanıtı vermedi");
    }
    return {};
}

}  // namespace vl

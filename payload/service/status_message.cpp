/*
 * Builds the status message as JSON and puts its length in front. current_status_frame() reads the
 * stored state under the StateLock, adds the sessions and the time, and passes them through
 * status_message() and frame(). A failed lock or read, or a missing or damaged state, gives no
 * error but the message of a host that is not set up.
 */
#include "service/status_message.h"

#include <algorithm>

#include "service/data_folder.h"
#include "service/pairing.h"
#include "service/pin_guard.h"
#include "service/simulation.h"

namespace vlhost {

nlohmann::json status_message(const std::optional<HostState>& state, const nlohmann::json& sessions,
                              std::int64_t now_ms) {
    const HostState blank;
    const HostState& s = state ? *state : blank;
    // No signalling connection and no paired device exist in this stand-in; it says so.
    return nlohmann::json{{"op", "status"},
                          {"signaling_online", false},
                          {"remote_access_enabled", s.remote_access_enabled},
                          {"locked_by_host", false},
                          {"paired", false},
                          {"display_code", display_code(s)},
                          {"active_sessions", sessions},
                          {"remote_pin_locked", is_locked(s, now_ms)}};
}

std::vector<std::uint8_t> frame(const std::string& body) {
    const auto n = static_cast<std::uint32_t>(body.size());
    std::vector<std::uint8_t> out(4 + body.size());
    // Low byte first: a body of 300 bytes starts with 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
    std::copy(body.begin(), body.end(), out.begin() + 4);
    return out;
}

std::vector<std::uint8_t> current_status_frame() {
    std::optional<HostState> state;
    // The lock lives only for this block, so other processes do not wait while the message is
    // built.
    if (auto lock = StateLock::acquire()) {
        if (auto loaded = load_host_state(*lock);
            loaded && loaded->kind == StoredState::Kind::Present)
            state = loaded->state;
    }
    const nlohmann::json message = status_message(state, simulated_sessions(), now_unix_ms());
    // Invalid UTF-8 is replaced, where the default handler would throw.
    return frame(message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace vlhost

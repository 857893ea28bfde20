#pragma once
// The Status message the service writes to each tray-pipe client, and its frame.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "service/host_state.h"

namespace vlhost {

// state: nullopt before the first setup. sessions: the array of active sessions.
nlohmann::json status_message(const std::optional<HostState>& state, const nlohmann::json& sessions,
                              std::int64_t now_ms);
// 4-byte little-endian body length, then the body.
std::vector<std::uint8_t> frame(const std::string& body);
// The Status frame for this moment, from secrets.bin and the simulated sessions.
std::vector<std::uint8_t> current_status_frame();

}  // namespace vlhost

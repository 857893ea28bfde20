/*
 * Reads the small files that steer the simulated parts of the host, and writes the client count.
 * Each call opens its file anew, so a change takes effect at the next call. A file that cannot be
 * read gives the same empty text as an empty one, which leads to no sessions and no delay.
 */
#include "service/simulation.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "service/data_folder.h"
#include "service/handles.h"

namespace vlhost {

namespace {

constexpr DWORD simulation_size_limit = 256 * 1024;

std::string read_small_file(const wchar_t* name) {
    OwnedFile file(CreateFileW(host_data_file(name).c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return {};
    std::string text(simulation_size_limit, '\0');
    DWORD got = 0;
    if (!ReadFile(file.get(), text.data(), simulation_size_limit, &got, nullptr)) return {};
    text.resize(got);
    return text;
}

}  // namespace

nlohmann::json simulated_sessions() {
    const nlohmann::json parsed =
        nlohmann::json::parse(read_small_file(simulated_sessions_file), nullptr, false);
    if (parsed.is_object() && parsed.contains("active_sessions") &&
        parsed["active_sessions"].is_array())
        return parsed["active_sessions"];
    return nlohmann::json::array();
}

std::chrono::milliseconds simulated_stop_delay() {
    const std::string text = read_small_file(simulated_stop_delay_file);
    long long ms = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // Capping at every digit keeps ms from overflowing: "99999" goes from 9999 to 60000.
        ms = std::min(ms * 10 + (c - '0'), 60'000LL);
    }
    return std::chrono::milliseconds(ms);
}

void record_tray_pipe_clients(unsigned long long served) {
    // TRUNCATE_EXISTING fails when there is no file, and empties one that exists so no digits of a
    // longer old number remain.
    OwnedFile file(CreateFileW(host_data_file(tray_pipe_clients_file).c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, TRUNCATE_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    const std::string text = std::to_string(served);
    DWORD written = 0;
    WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace vlhost

#pragma once
// Inputs that stand in for what this minimal host does not have. There is no remote-desktop
// engine, so the sessions it reports are read from a file that tests and the demo write; and a
// test can make the service linger in STOP_PENDING. Both files live in the host data folder.
#include <chrono>
#include <nlohmann/json.hpp>

namespace vlhost {

// simulated-sessions.json: {"active_sessions": [ ...entries as on the tray pipe... ]}.
inline constexpr const wchar_t* simulated_sessions_file = L"simulated-sessions.json";
// simulated-stop-delay-ms.txt: a decimal number of milliseconds, at most one minute.
inline constexpr const wchar_t* simulated_stop_delay_file = L"simulated-stop-delay-ms.txt";
// tray-pipe-clients.txt: written only when it exists; the clients served since the start.
inline constexpr const wchar_t* tray_pipe_clients_file = L"tray-pipe-clients.txt";

// The entries as they stand (not checked, so a test can also feed a malformed one); an empty
// array when the file is missing, unreadable or not of that shape.
nlohmann::json simulated_sessions();
std::chrono::milliseconds simulated_stop_delay();
// Writes the number of tray pipe clients served so far into tray-pipe-clients.txt, for a
// benchmark that counts a reader's connections; nothing when that file does not exist.
void record_tray_pipe_clients(unsigned long long served);

}  // namespace vlhost

// Wall time of a first installation and of an update in place, on a private set of locations
// inside the Wine prefix, with the time of the fixed pause and the bounded service waits
// measured on their own beside it. Prints figures only.
//   bench_install PAYLOAD_FOLDER
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "install/host_processes_win.h"
#include "install/install_win.h"
#include "install/service_control_win.h"
#include "install/uninstall_win.h"
#include "support/install_test_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename F>
double seconds_of(F&& step) {
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_install PAYLOAD_FOLDER\n");
        return 2;
    }
    if (vl::service_registered()) {
        std::fprintf(stderr,
                     "this prefix already has the VelmoranthHost service; not touching it\n");
        return 1;
    }
    const fs::path root =
        fs::temp_directory_path() / (L"vl-bench-" + std::to_wstring(GetCurrentProcessId()));
    const fs::path users = root / L"Users";
    SetEnvironmentVariableW(L"ProgramFiles", (root / L"Program Files").c_str());
    SetEnvironmentVariableW(L"ProgramData", (root / L"ProgramData").c_str());
    SetEnvironmentVariableW(L"PUBLIC", (users / L"Public").c_str());
    SetEnvironmentVariableW(L"APPDATA", (users / L"Owner\\AppData\\Roaming").c_str());
    fs::create_directories(users / L"Public\\Desktop");
    fs::create_directories(root / L"ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
    fs::create_directories(users / L"Owner\\AppData\\Roaming\\Microsoft\\Windows\\SendTo");

    std::vector<std::vector<std::uint8_t>> payloads;
    for (const auto& info : vl::payload_table()) {
        payloads.push_back(read_bytes(fs::path(argv[1]) /
                                      std::wstring(info.file_name.begin(), info.file_name.end())));
    }
    const vl::PayloadSource source = [&](vl::Payload p) {
        return std::span<const std::uint8_t>(payloads[static_cast<int>(p)]);
    };
    const std::string api = "https://127.0.0.1:9/api/v1";

    bool ok = true;
    const double first =
        seconds_of([&] { ok = ok && vl::install("5813", api, source).has_value(); });
    // The waits on their own, in the state an update meets them: service running, tray running.
    const double stop_processes = seconds_of([] { vl::stop_host_processes(); });
    const double stop_service = seconds_of([] { vl::stop_service_for_update(); });
    const double start_service = seconds_of([] { (void)vl::start_service_and_wait(); });
    const double update =
        seconds_of([&] { ok = ok && vl::install(std::nullopt, api, source).has_value(); });
    Sleep(
        1000);  // explorer starts the tray a moment after the update returns; let uninstall stop it
    vl::uninstall();
    // Under Wine taskkill refuses the session filter and the tray runs on: end it by its id.
    vltest::end_processes_under(root);
    Sleep(5000);  // the folder removal runs about 3 s after uninstall
    std::error_code ignored;
    fs::remove_all(root, ignored);

    const double fixed = 0.5;  // stop_host_processes' pause
    std::printf("installation succeeded: %s\n", ok ? "yes" : "NO");
    std::printf("first installation      %6.2f s\n", first);
    std::printf("update in place         %6.2f s\n", update);
    std::printf("  fixed pause            %6.2f s (after stopping the tray and session agent)\n",
                fixed);
    std::printf("  stop_host_processes    %6.2f s (two taskkill runs and the pause)\n",
                stop_processes);
    std::printf("  stop_service_for_update%6.2f s (running service, bounded at 40 x 250 ms)\n",
                stop_service);
    std::printf("  start_service_and_wait %6.2f s (stopped service, bounded at 40 x 250 ms)\n",
                start_service);
    // The waits are measured apart from the runs, so the differences below are estimates.
    std::printf("first installation beyond the pause and waits (estimate): %.2f s\n",
                first - stop_processes - start_service);
    std::printf("update beyond the pause and waits (estimate):             %.2f s\n",
                update - stop_processes - stop_service - start_service);
    return ok ? 0 : 1;
}

// What a resident, unlocked manager costs while nothing happens: it installs the host through
// the window (the stand-in service then runs), unlocks the manager, hides it with the close
// box, and over 60 s measures the manager's CPU time (user + kernel) and the tray pipe
// connections the service accepted from it. Prints figures only; removes the host at the end.
// Beside it, the same figure for the smallest window program (bench_minimal_window) as the
// yardstick of what any idle Wine process costs, and the manager's time by thread.
//   bench_idle PRODUCT_EXE MINIMAL_WINDOW_EXE
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/installed_host.h"
#include "e2e/window_driver.h"
#include "support/service_test_support.h"
#include "support/win_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vltest::Child;
using vltest::Ctl;

constexpr const wchar_t* window_class = L"VelmoranthSetup";
constexpr const wchar_t* window_title = L"Velmoranth";
constexpr auto measured = 60s;
const fs::path clients_file = vltest::host_data_dir / L"tray-pipe-clients.txt";

struct Failed {
    const char* step;
};

void require(bool ok, const char* step) {
    if (!ok) throw Failed{step};
}

HWND visible_window_of(const Child& app) {
    HWND found = nullptr;
    vltest::wait_until([&] {
        for (HWND w : vltest::windows_of(app.pid(), window_class, window_title))
            if (IsWindowVisible(w)) found = w;
        return found != nullptr;
    });
    return found;
}

std::unique_ptr<Child> start(const fs::path& product, const wchar_t* options) {
    auto app = std::make_unique<Child>(vltest::quoted(product) + options);
    require(app->started(), "start the product");
    return app;
}

void install_through_window(const fs::path& product, const std::string& pin) {
    auto app = start(product, L"");
    HWND main = visible_window_of(*app);
    require(main != nullptr, "installer window");
    vltest::WindowDriver ui(main, 1.0f);
    require(ui.wait_for_title("Kurulum"), "welcome page");
    ui.click(Ctl::main_button);
    require(ui.wait_for_title("PIN belirleyin"), "PIN page");
    ui.set_text(Ctl::pin_box_1, pin);
    ui.set_text(Ctl::pin_box_2, pin);
    ui.click(Ctl::main_button);
    require(
        vltest::wait_until([&] { return ui.text(Ctl::page_title) == "Kurulum tamamlandı ✓"; }, 90s),
        "installation");
    ui.click(Ctl::main_button);  // "Bitir"
    require(app->wait(10s).has_value(), "installer ends");
    require(vltest::host_service_state() == SERVICE_RUNNING, "service running");
}

// The manager, unlocked and hidden by its close box (it stays resident).
std::unique_ptr<Child> resident_manager(const fs::path& product, const std::string& pin) {
    auto app = start(product, L" --uygulama");
    HWND main = visible_window_of(*app);
    require(main != nullptr, "manager window");
    vltest::WindowDriver ui(main, 1.0f);
    require(ui.wait_for_title("Giriş"), "unlock page");
    ui.set_text(Ctl::pin_box_1, pin);
    ui.click(Ctl::main_button);
    require(vltest::wait_until(
                [&] { return ui.text(Ctl::page_title) == "Bu bilgisayar uzaktan bağlantıya açık"; },
                30s),
            "manager page");
    ui.close_box();
    require(vltest::wait_until([&] { return !IsWindowVisible(main); }), "manager hidden");
    require(app->running(), "manager stays resident");
    return app;
}

// -1 when the file cannot be read.
long long clients_served() {
    const auto bytes = vltest::read_bytes(clients_file);
    if (bytes.empty()) return -1;
    long long n = 0;
    for (auto b : bytes) {
        if (b < '0' || b > '9') break;
        n = n * 10 + (b - '0');
    }
    return n;
}

double seconds(FILETIME kernel, FILETIME user) {
    auto value = [](FILETIME t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime);
    };
    return (value(kernel) + value(user)) / 1e7;
}

double cpu_seconds(HANDLE process) {
    FILETIME created{}, ended{}, kernel{}, user{};
    GetProcessTimes(process, &created, &ended, &kernel, &user);
    return seconds(kernel, user);
}

// CPU seconds of each thread of a process, by thread id.
std::map<DWORD, double> thread_seconds(DWORD pid) {
    std::map<DWORD, double> result;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return result;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != pid) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread == nullptr) continue;
        FILETIME created{}, ended{}, kernel{}, user{};
        if (GetThreadTimes(thread, &created, &ended, &kernel, &user))
            result[entry.th32ThreadID] = seconds(kernel, user);
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return result;
}

void measure(const Child& manager, const Child& yardstick) {
    // Start counting on a fresh connection, so that the gaps are whole cycles.
    const long long before = clients_served();
    require(vltest::wait_until([&] { return clients_served() > before; }, 10s),
            "the manager connects to the pipe");
    long long last = clients_served();
    const double cpu_start = cpu_seconds(manager.handle());
    const double yardstick_start = cpu_seconds(yardstick.handle());
    const auto threads_start = thread_seconds(manager.pid());
    const auto start = Clock::now();
    auto seen_at = start;
    std::vector<double> gaps;
    while (Clock::now() - start < measured) {
        Sleep(20);
        const long long now = clients_served();
        if (now > last) {
            const auto at = Clock::now();
            for (long long i = last; i < now; ++i)
                gaps.push_back(i == last ? std::chrono::duration<double>(at - seen_at).count()
                                         : 0.0);
            seen_at = at;
            last = now;
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = cpu_seconds(manager.handle()) - cpu_start;
    const double yardstick_cpu = cpu_seconds(yardstick.handle()) - yardstick_start;
    const auto threads_end = thread_seconds(manager.pid());
    const long long connections = static_cast<long long>(gaps.size());

    std::sort(gaps.begin(), gaps.end());
    auto at = [&](double q) {
        return gaps.empty() ? 0.0 : gaps[static_cast<std::size_t>(q * (gaps.size() - 1))];
    };
    std::printf("Resident, unlocked manager, hidden, stand-in service running, %.1f s measured:\n",
                wall);
    std::printf("  CPU (user + kernel)      %.3f s = %.3f %% of one core   goal: at most 0.2 %%\n",
                cpu, 100.0 * cpu / wall);
    // Under Wine the process figure also holds time that none of the program's threads shows
    // (the idle minimal window has about the same): the sum over its threads is its own share.
    double own = 0;
    for (const auto& [id, end] : threads_end) {
        const auto begun = threads_start.find(id);
        const double used = end - (begun == threads_start.end() ? 0.0 : begun->second);
        own += used;
        std::printf("    thread %5lu               %.3f s\n", id, used);
    }
    std::printf("    all its threads          %.3f s = %.3f %% of one core\n", own,
                100.0 * own / wall);
    std::printf("  yardstick, idle minimal window: %.3f s = %.3f %% of one core\n", yardstick_cpu,
                100.0 * yardstick_cpu / wall);
    std::printf("  pipe connections         %lld (counted by the service)\n", connections);
    std::printf("  time between connections min %.2f s, median %.2f s, max %.2f s\n", at(0.0),
                at(0.5), at(1.0));
    const auto quick = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g < 0.5; });
    std::printf("  gaps under 0.5 s         %lld (extra connections within one cycle)\n",
                static_cast<long long>(quick));
    // One attempt takes the 2 s pause plus the moment until the Status frame arrives; two
    // connections in one cycle would show up as gaps near zero.
    const double cycle = at(0.5);
    std::printf("  connections per cycle    %.2f (cycle = median gap)   goal: 1\n",
                cycle > 0 ? connections * cycle / wall : 0.0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_idle PRODUCT_EXE MINIMAL_WINDOW_EXE\n");
        return 2;
    }
    const fs::path product = argv[1];
    const fs::path minimal_window = argv[2];
    if (fs::exists(vltest::host_install_dir) || fs::exists(vltest::host_data_dir)) {
        std::fprintf(stderr, "a host is installed in this prefix already; remove it first\n");
        return 1;
    }
    int code = 0;
    try {
        const std::string pin = "4821";
        install_through_window(product, pin);
        vltest::write_text(clients_file, "0");  // asks the stand-in service to count
        auto manager = resident_manager(product, pin);
        Child yardstick(vltest::quoted(minimal_window));
        require(yardstick.started(), "start the minimal window");
        measure(*manager, yardstick);
    } catch (const Failed& failed) {
        std::fprintf(stderr, "bench_idle: failed at: %s\n", failed.step);
        code = 1;
    }
    // Children still running end by their own handles as they go out of scope above.
    vltest::remove_installed_host();
    return code;
}

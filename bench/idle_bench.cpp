// What a resident, unlocked manager costs while nothing happens: it installs the host through
// the window (the stand-in service then runs), unlocks the manager, hides it with the close
// box, and over 60 s measures the CPU time of the manager's own threads (user + kernel), the
// tray pipe connections the service accepted from it and its memory. Then it suspends the
// manager for 30 s: what the service process and the Wine server spend with it running,
// against that, is the CPU it causes outside itself. Beside it, the smallest window program
// (bench_minimal_window) as the yardstick of what any idle Wine process costs. Prints figures
// only; removes the host at the end.
//   bench_idle PRODUCT_EXE MINIMAL_WINDOW_EXE [WINESERVER_PID]
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/installed_host.h"
#include "e2e/window_driver.h"
#include "linux_memory.h"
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
constexpr auto paused_for = 30s;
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

std::vector<DWORD> threads_of(DWORD pid) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == pid) ids.push_back(entry.th32ThreadID);
    CloseHandle(snapshot);
    return ids;
}

// CPU seconds of each thread of a process, by thread id. Under Wine the process figure
// (GetProcessTimes) also holds time none of its threads shows, the same for any idle program;
// the threads are what the program itself spends.
std::map<DWORD, double> thread_seconds(DWORD pid) {
    std::map<DWORD, double> result;
    for (DWORD id : threads_of(pid)) {
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id);
        if (thread == nullptr) continue;
        FILETIME created{}, ended{}, kernel{}, user{};
        if (GetThreadTimes(thread, &created, &ended, &kernel, &user))
            result[id] = seconds(kernel, user);
        CloseHandle(thread);
    }
    return result;
}

double sum(const std::map<DWORD, double>& times) {
    double total = 0;
    for (const auto& [id, t] : times) total += t;
    return total;
}

DWORD process_id_of(const wchar_t* image) {
    DWORD pid = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (_wcsicmp(entry.szExeFile, image) == 0) pid = entry.th32ProcessID;
    CloseHandle(snapshot);
    return pid;
}

// CPU seconds of a Linux process (the Wine server) from /proc, or 0 when unreadable.
double linux_process_seconds(unsigned long pid) {
    if (pid == 0) return 0;
    const auto bytes = vltest::read_bytes(fs::path(L"Z:\\proc") / std::to_wstring(pid) / L"stat");
    const std::string text(bytes.begin(), bytes.end());
    const auto close = text.rfind(')');  // the name may hold spaces; fields follow it
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    std::size_t at = close + 2;
    while (at < text.size()) {
        const auto space = text.find(' ', at);
        fields.push_back(text.substr(at, space - at));
        if (space == std::string::npos) break;
        at = space + 1;
    }
    // Fields 14 and 15 of the line (utime, stime) are the 12th and 13th after the name.
    if (fields.size() < 13) return 0;
    return (std::stod(fields[11]) + std::stod(fields[12])) / 100.0;  // USER_HZ
}

// CPU seconds of all threads of a Linux process, from the nanoseconds each has spent on a CPU
// (/proc/PID/task/TID/schedstat): the figures above count whole 10 ms ticks, too coarse for a
// few milliseconds every two seconds. 0 when unreadable.
double linux_precise_seconds(unsigned long pid) {
    if (pid == 0) return 0;
    double total = 0;
    std::error_code error;
    const fs::path tasks = fs::path(L"Z:\\proc") / std::to_wstring(pid) / L"task";
    for (const auto& task : fs::directory_iterator(tasks, error))
        total +=
            std::strtod(vlbench::read_linux_file(task.path() / L"schedstat").c_str(), nullptr) /
            1e9;
    return total;
}

// Stops or resumes every thread of a process (to see what it costs others while it runs).
void set_suspended(DWORD pid, bool suspended) {
    for (DWORD id : threads_of(pid)) {
        HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, id);
        if (thread == nullptr) continue;
        if (suspended)
            SuspendThread(thread);
        else
            ResumeThread(thread);
        CloseHandle(thread);
    }
}

// Resident memory (working set) in MB, 0 when it cannot be read.
double resident_mb(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (!GetProcessMemoryInfo(process, &counters, sizeof(counters))) return 0;
    return static_cast<double>(counters.WorkingSetSize) / (1024.0 * 1024.0);
}

// What the manager makes others spend: the service that serves its pipe, and the Wine server.
struct Others {
    DWORD service_pid;
    unsigned long wineserver_pid;
    double service() const { return sum(thread_seconds(service_pid)); }
    double wineserver() const { return linux_process_seconds(wineserver_pid); }
};

// The Linux processes behind the manager, the yardstick and the service, for the precise
// figures.
struct LinuxPids {
    unsigned long manager = 0;
    unsigned long yardstick = 0;
    unsigned long service = 0;
    unsigned long wineserver = 0;
};

// Precise CPU seconds of each process over a phase.
struct Precise {
    double manager = 0;
    double yardstick = 0;
    double service = 0;
    double wineserver = 0;
};

Precise precise_now(const LinuxPids& pids) {
    return {linux_precise_seconds(pids.manager), linux_precise_seconds(pids.yardstick),
            linux_precise_seconds(pids.service), linux_precise_seconds(pids.wineserver)};
}

struct Phase {
    double wall = 0;
    double manager = 0;
    std::map<DWORD, double> manager_threads;
    double yardstick = 0;
    double service = 0;
    double wineserver = 0;
    std::vector<double> gaps;  // seconds between the service's counts of new connections
    Precise precise;
};

// One stretch of time, polling the service's count ten times a second (the same in both
// phases, so that the polling itself cancels out of the difference).
Phase run_phase(const Child& manager, const Child& yardstick, const Others& others,
                const LinuxPids& pids, std::chrono::seconds length) {
    Phase phase;
    const Precise precise_start = precise_now(pids);
    long long last = clients_served();
    const auto manager_start = thread_seconds(manager.pid());
    const double yardstick_start = sum(thread_seconds(yardstick.pid()));
    const double service_start = others.service();
    const double wineserver_start = others.wineserver();
    const auto start = Clock::now();
    auto seen_at = start;
    while (Clock::now() - start < length) {
        Sleep(100);
        const long long now = clients_served();
        if (now > last) {
            const auto at = Clock::now();
            for (long long i = last; i < now; ++i)
                phase.gaps.push_back(i == last ? std::chrono::duration<double>(at - seen_at).count()
                                               : 0.0);
            seen_at = at;
            last = now;
        }
    }
    phase.wall = std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& [id, end] : thread_seconds(manager.pid())) {
        const auto begun = manager_start.find(id);
        phase.manager_threads[id] = end - (begun == manager_start.end() ? 0.0 : begun->second);
    }
    phase.manager = sum(phase.manager_threads);
    phase.yardstick = sum(thread_seconds(yardstick.pid())) - yardstick_start;
    phase.service = others.service() - service_start;
    phase.wineserver = others.wineserver() - wineserver_start;
    const Precise precise_end = precise_now(pids);
    phase.precise = {precise_end.manager - precise_start.manager,
                     precise_end.yardstick - precise_start.yardstick,
                     precise_end.service - precise_start.service,
                     precise_end.wineserver - precise_start.wineserver};
    return phase;
}

double share(double cpu, double wall) { return 100.0 * cpu / wall; }

// What the precise counts say, in % of one core.
struct PreciseShares {
    bool found = false;    // every process was found
    double manager = 0;    // the manager's whole process
    double yardstick = 0;  // the minimal window's
    double caused = 0;     // in the service and the Wine server
    double total() const { return manager - yardstick + caused; }
};

// The same from Linux's nanosecond counts: the manager's whole process (its threads and
// Wine's own in it) against the minimal window's, and what it causes in the service and the
// Wine server, per connection too.
PreciseShares print_precise(const Phase& running, const Phase& paused, const LinuxPids& pids,
                            long long connections) {
    const double wall = running.wall;
    auto caused = [&](double run, double pause) {
        return share(run, wall) - share(pause, paused.wall);
    };
    const double manager = share(running.precise.manager, wall);
    const double yardstick = share(running.precise.yardstick, wall);
    const double service = caused(running.precise.service, paused.precise.service);
    const double server = caused(running.precise.wineserver, paused.precise.wineserver);
    auto ms_each = [&](double percent) {
        return connections > 0 ? 10.0 * percent * wall / static_cast<double>(connections) : 0.0;
    };
    std::printf("  precise (Linux schedstat, every thread of each process, %% of one core):%s\n",
                pids.manager == 0 || pids.yardstick == 0 || pids.service == 0
                    ? "  (a process was not found)"
                    : "");
    std::printf("    manager process            %.4f %% (minimal window %.4f %%)\n", manager,
                yardstick);
    std::printf("    service process caused     %.4f %% (%.4f against %.4f)\n", service,
                share(running.precise.service, wall), share(paused.precise.service, paused.wall));
    std::printf("    Wine server caused         %.4f %% (%.4f against %.4f)\n", server,
                share(running.precise.wineserver, wall),
                share(paused.precise.wineserver, paused.wall));
    std::printf("    per connection (ms)        manager %.3f | service %.3f | Wine server %.3f\n",
                ms_each(manager), ms_each(service), ms_each(server));
    const bool found = pids.manager != 0 && pids.yardstick != 0 && pids.service != 0;
    return {found, manager, yardstick, service + server};
}

void measure(const Child& manager, const Child& yardstick, unsigned long wineserver_pid) {
    const Others others{process_id_of(L"velmoranth-service.exe"), wineserver_pid};
    require(others.service_pid != 0, "find the service process");
    const LinuxPids pids{vlbench::linux_pid_of("Velmoranth-Setup.exe"),
                         vlbench::linux_pid_of("bench_minimal_window.exe"),
                         vlbench::linux_pid_of("velmoranth-service.exe"), wineserver_pid};
    // Start counting on a fresh connection, so that the gaps are whole cycles.
    const long long before = clients_served();
    require(vltest::wait_until([&] { return clients_served() > before; }, 10s),
            "the manager connects to the pipe");
    const Phase running = run_phase(manager, yardstick, others, pids, measured);
    const double manager_memory = resident_mb(manager.handle());
    const double yardstick_memory = resident_mb(yardstick.handle());
    // The same moment from the Linux side, mapping by mapping.
    const auto manager_mappings = vlbench::resident_kb_by_mapping(
        vlbench::linux_pid_of("velmoranth-setup.exe", {"--uygulama"}));
    const auto yardstick_mappings =
        vlbench::resident_kb_by_mapping(vlbench::linux_pid_of("bench_minimal_window.exe"));
    set_suspended(manager.pid(), true);
    const Phase paused = run_phase(manager, yardstick, others, pids, paused_for);
    set_suspended(manager.pid(), false);

    const double wall = running.wall;
    std::printf("Resident, unlocked manager, hidden, stand-in service running, %.1f s measured:\n",
                wall);
    std::printf("  CPU of its own threads       %.3f s = %.3f %% of one core\n", running.manager,
                share(running.manager, wall));
    for (const auto& [id, used] : running.manager_threads)
        std::printf("    thread %5lu                %.3f s\n", id, used);
    std::printf("  yardstick, idle minimal window: %.3f s = %.3f %% of one core (its threads)\n",
                running.yardstick, share(running.yardstick, wall));
    // Rates with the manager running against the same with it paused (all its threads
    // suspended): the difference is what it makes the others spend.
    const double service_caused =
        share(running.service, running.wall) - share(paused.service, paused.wall);
    const double server_caused =
        share(running.wineserver, running.wall) - share(paused.wineserver, paused.wall);
    std::printf(
        "  CPU it causes outside itself (running %.0f s against paused %.0f s, %% of one "
        "core):\n",
        running.wall, paused.wall);
    std::printf("    service process            %.3f %% (%.3f against %.3f)\n", service_caused,
                share(running.service, running.wall), share(paused.service, paused.wall));
    std::printf("    Wine server                %.3f %% (%.3f against %.3f)%s\n", server_caused,
                share(running.wineserver, running.wall), share(paused.wineserver, paused.wall),
                wineserver_pid == 0 ? "  (not measured: no server pid given)" : "");
    std::printf("    own threads while paused   %.3f s (should be 0)\n", paused.manager);
    std::printf("  memory (working set)         manager %.1f MB | minimal window %.1f MB\n",
                manager_memory, yardstick_memory);
    vlbench::print_memory_breakdown("manager", manager_mappings, "minimal", yardstick_mappings);

    std::vector<double> gaps = running.gaps;
    const long long connections = static_cast<long long>(gaps.size());
    std::sort(gaps.begin(), gaps.end());
    auto at = [&](double q) {
        return gaps.empty() ? 0.0 : gaps[static_cast<std::size_t>(q * (gaps.size() - 1))];
    };
    std::printf("  pipe connections             %lld (counted by the service)\n", connections);
    std::printf("  time between connections min %.2f s, median %.2f s, max %.2f s\n", at(0.0),
                at(0.5), at(1.0));
    const auto quick = std::count_if(gaps.begin(), gaps.end(), [](double g) { return g < 0.5; });
    std::printf("  gaps under 0.5 s             %lld (extra connections within one cycle)\n",
                static_cast<long long>(quick));
    // One attempt takes the 2 s pause plus the moment until the Status frame arrives; two
    // connections in one cycle would show up as gaps near zero.
    const double cycle = at(0.5);
    std::printf("  connections per cycle        %.2f (cycle = median gap)   goal: 1\n",
                cycle > 0 ? connections * cycle / wall : 0.0);
    const PreciseShares precise = print_precise(running, paused, pids, connections);
    // Wine's thread times count whole 10 ms ticks: over a minute of near idleness they say
    // little, so the summary gives the nanosecond counts, and the ticks beside them.
    const double ticks = share(running.manager, wall) + service_caused + server_caused;
    const double memory_ratio = yardstick_memory > 0 ? manager_memory / yardstick_memory : 0.0;
    if (precise.found) {
        std::printf(
            "idle: %.4f %% of one core (Linux's nanosecond counts: the hidden manager's process "
            "%.4f %% beyond a minimal window's %.4f %%, plus %.4f %% it causes in the service and "
            "the Wine server, over %.0f s; Wine's 10 ms ticks say %.3f %%; goal <= 0.05 %%), "
            "memory %.2fx (%.1f MB resident against %.1f MB for a minimal window; goal <= "
            "1.5x)\n",
            precise.total(), precise.manager, precise.yardstick, precise.caused, wall, ticks,
            memory_ratio, manager_memory, yardstick_memory);
    } else {
        std::printf(
            "idle: %.3f %% of one core (from Wine's 10 ms ticks only: a process was not found "
            "for the nanosecond counts; over %.0f s; goal <= 0.05 %%), memory %.2fx (%.1f MB "
            "resident against %.1f MB for a minimal window; goal <= 1.5x)\n",
            ticks, wall, memory_ratio, manager_memory, yardstick_memory);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: bench_idle PRODUCT_EXE MINIMAL_WINDOW_EXE [WINESERVER_PID]\n");
        return 2;
    }
    const unsigned long wineserver_pid = argc == 4 ? std::wcstoul(argv[3], nullptr, 10) : 0;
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
        measure(*manager, yardstick, wineserver_pid);
    } catch (const Failed& failed) {
        std::fprintf(stderr, "bench_idle: failed at: %s\n", failed.step);
        code = 1;
    }
    // Children still running end by their own handles as they go out of scope above.
    vltest::remove_installed_host();
    return code;
}

// How fast an unlocked manager shows a new status with many sessions: with the host installed,
// the host service is swapped for the fake one (sessions_service.exe) that lists as many
// sessions as asked and notes when it wrote each Status to the manager. For each count it
// measures the time from that write to the window showing the new text with nothing left to
// paint, and, over updates that are not watched (watching costs the manager messages), the CPU
// time of the manager's process per update. Several products alternate count by count; prints
// one line per product and count as soon as that count is done, and goes on with the next
// count when one fails:
//   <label> <count> <median latency ms> <min> <max> <CPU ms per update>
//   <label> <count> failed <what did not happen>
//   sessions_bench FAKE_SERVICE FOLDER UPDATES COUNT[,COUNT...] LABEL PRODUCT [LABEL PRODUCT...]
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/window_driver.h"
#include "host_link/tray_frame.h"
#include "paint_pending.h"
#include "support/service_test_support.h"
#include "support/win_test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vltest::Child;
using vltest::Ctl;

constexpr const char* pin = "4821";
constexpr const char* manager_title = "Bu bilgisayar uzaktan bağlantıya açık";

struct Failed {
    std::string step;
};

void require(bool ok, const std::string& step) {
    if (!ok) throw Failed{step};
}

double ms_between(LONGLONG from, LONGLONG to) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1000.0 * static_cast<double>(to - from) / static_cast<double>(f.QuadPart);
}

LONGLONG counter_now() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

void write_file(const fs::path& file, const std::string& text) {
    const fs::path next = file.wstring() + L".new";
    vltest::write_text(next, text);
    MoveFileExW(next.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING);
}

// Puts the fake service in the host service's place and starts it.
void swap_in_fake_service(const fs::path& fake, const fs::path& folder) {
    vltest::ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    vltest::ScHandle service(OpenServiceW(manager.h, vltest::host_service, SERVICE_ALL_ACCESS));
    require(service.h != nullptr, "open the host service");
    SERVICE_STATUS status{};
    ControlService(service.h, SERVICE_CONTROL_STOP, &status);
    require(vltest::wait_for_state(SERVICE_STOPPED, 20s), "stop the host service");
    const std::wstring line = vltest::quoted(fake) + L" --service " + vltest::quoted(folder);
    require(ChangeServiceConfigW(service.h, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                                 line.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr) != FALSE,
            "point the host service at the fake one");
    require(StartServiceW(service.h, 0, nullptr) != FALSE, "start the fake service");
    require(vltest::wait_for_state(SERVICE_RUNNING), "fake service running");
}

// The start of a control's text: enough to see the first session's label.
std::wstring text_start(HWND control) {
    wchar_t text[96] = {};
    SendMessageW(control, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return text;
}

// CPU milliseconds of a process's threads (under Wine the process's own figure stays 0 for
// another process); a thread that ended in between is not counted.
double process_cpu_ms(DWORD pid) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    auto value = [](FILETIME t) {
        return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) |
                                   t.dwLowDateTime);
    };
    double total = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != pid) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread == nullptr) continue;
        FILETIME created{}, ended{}, kernel{}, user{};
        if (GetThreadTimes(thread, &created, &ended, &kernel, &user))
            total += (value(kernel) + value(user)) / 10000.0;
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return total;
}

struct Written {
    long long count = 0;
    LONGLONG at = 0;
    std::size_t body_bytes = 0;
    bool ok = false;
};

class Manager {
public:
    Manager(const fs::path& product, const fs::path& folder) : folder_(folder) {
        app_ = std::make_unique<Child>(vltest::quoted(product) + L" --uygulama");
        require(app_->started(), "start the manager");
        ui_ = vltest::wait_for_product_window(app_->pid(), 1.0f);
        require(ui_ != nullptr, "manager window");
        require(ui_->wait_for_title("Giriş"), "unlock page");
        write_file(folder_ / L"manager", std::to_string(app_->pid()));
        ui_->set_text(Ctl::pin_box_1, pin);
        ui_->click(Ctl::main_button);
        require(
            vltest::wait_until([&] { return ui_->text(Ctl::page_title) == manager_title; }, 30s),
            "manager page");
        event_ = OpenEventW(SYNCHRONIZE, FALSE, L"Global\\VelmoranthBenchSessionWritten");
        require(event_ != nullptr, "the fake service's event");
    }
    ~Manager() { CloseHandle(event_); }

    // Waits for the next Status written to the manager.
    Written next_write() const {
        require(WaitForSingleObject(event_, 10000) == WAIT_OBJECT_0, "a Status to the manager");
        std::ifstream in(folder_ / L"written");
        Written w;
        int ok = 0;
        in >> w.count >> w.at >> w.body_bytes >> ok;
        w.ok = ok != 0;
        // The reader refuses a frame past the bound and drops the connection, so such a status
        // is never shown: say so rather than wait for it.
        require(w.body_bytes <= vl::max_frame_body,
                "a Status the manager can take: this one is " + std::to_string(w.body_bytes) +
                    " bytes, past the tray pipe's frame bound of " +
                    std::to_string(vl::max_frame_body) + " bytes (1 MiB)");
        require(w.ok, "the whole Status written to the manager");
        return w;
    }

    // Milliseconds from the write until the window shows it with nothing left to paint.
    double watched_update() const {
        const Written w = next_write();
        const std::wstring marker = L"— bench-" + std::to_wstring(w.count) + L"\n";
        const HWND main = ui_->main();
        const HWND sessions = ui_->control(Ctl::sessions_text);
        for (auto end = std::chrono::steady_clock::now() + 20s;
             std::chrono::steady_clock::now() < end;) {
            DWORD_PTR ignored = 0;
            require(SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored) != 0,
                    "the manager answers");
            if (text_start(sessions).find(marker) != std::wstring::npos &&
                !vlbench::paint_pending(main))
                return ms_between(w.at, counter_now());
            Sleep(1);
        }
        throw Failed{"the sessions text shows the new status"};
    }

    // CPU milliseconds of the manager per update, over updates nobody watches.
    double cpu_per_update(int updates) const {
        next_write();
        Sleep(1000);  // the first one shown
        const double before = process_cpu_ms(app_->pid());
        for (int i = 0; i < updates; ++i) next_write();
        Sleep(1000);  // the last one shown (the next write is two seconds away)
        return (process_cpu_ms(app_->pid()) - before) / updates;
    }

private:
    fs::path folder_;
    std::unique_ptr<Child> app_;
    std::unique_ptr<vltest::WindowDriver> ui_;
    HANDLE event_ = nullptr;
};

struct Figures {
    std::vector<double> latency;
    double cpu = 0;
};

// One product's figures at the count the fake service lists now.
Figures measure(const fs::path& product, const fs::path& folder, int updates) {
    Manager manager(product, folder);
    manager.watched_update();  // the first with this count: not counted
    Figures figures;
    for (int u = 0; u < updates; ++u) figures.latency.push_back(manager.watched_update());
    figures.cpu = manager.cpu_per_update(updates);
    return figures;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<int> counts_in(const std::wstring& list) {
    std::vector<int> counts;
    std::wstringstream in(list);
    std::wstring item;
    while (std::getline(in, item, L',')) counts.push_back(_wtoi(item.c_str()));
    return counts;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 7 || (argc - 5) % 2 != 0) {
        std::fprintf(stderr,
                     "usage: sessions_bench FAKE_SERVICE FOLDER UPDATES COUNT[,COUNT...] LABEL "
                     "PRODUCT [LABEL PRODUCT...]\n");
        return 2;
    }
    const fs::path fake = argv[1];
    const fs::path folder = argv[2];
    const int updates = std::max(1, _wtoi(argv[3]));
    const std::vector<int> counts = counts_in(argv[4]);
    std::vector<std::pair<std::wstring, fs::path>> products;
    for (int i = 5; i + 1 < argc; i += 2) products.emplace_back(argv[i], argv[i + 1]);
    try {
        swap_in_fake_service(fake, folder);
    } catch (const Failed& failed) {
        std::fprintf(stderr, "sessions_bench: failed at: %s\n", failed.step.c_str());
        return 1;
    }
    bool all_measured = true;
    // Count by count, the products take turns, each turn starting with the other one.
    for (std::size_t c = 0; c < counts.size(); ++c) {
        write_file(folder / L"sessions", std::to_string(counts[c]));
        for (std::size_t k = 0; k < products.size(); ++k) {
            const std::size_t p = (k + c) % products.size();
            try {
                const Figures figures = measure(products[p].second, folder, updates);
                const auto& l = figures.latency;
                std::printf("%ls %d %.1f %.1f %.1f %.1f\n", products[p].first.c_str(), counts[c],
                            median(l), *std::min_element(l.begin(), l.end()),
                            *std::max_element(l.begin(), l.end()), figures.cpu);
            } catch (const Failed& failed) {
                // The manager of this turn is ended with its Child; the next count starts anew.
                all_measured = false;
                std::printf("%ls %d failed %s\n", products[p].first.c_str(), counts[c],
                            failed.step.c_str());
            }
            std::fflush(stdout);
        }
    }
    return all_measured ? 0 : 1;
}

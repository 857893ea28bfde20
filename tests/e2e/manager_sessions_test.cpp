// Who is connected, on the manager page of a host installed through the window: the stand-in
// service reports the sessions written to its simulation file, the manager's pipe listener
// picks them up, and the page's sessions text follows, down to the service being stopped.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "e2e/installed_host.h"
#include "e2e/window_driver.h"
#include "support/service_test_support.h"
#include "support/win_test_support.h"

namespace {

using namespace std::chrono_literals;
using vltest::Child;
using vltest::Ctl;
using vltest::WindowDriver;
namespace fs = std::filesystem;

constexpr const char* manager_on_title = "Bu bilgisayar uzaktan bağlantıya açık";
constexpr const char* manager_off_title = "Uzaktan bağlantı KAPALI — kimse bağlanamaz";
constexpr const char* nobody_text = "Şu an kimse bağlı değil.";
constexpr const char* nobody_access_off_text = "Kimse bağlı değil — bağlanılma kapalı.";
constexpr const char* no_status_text =
    "Hizmetin durumu alınamadı (Velmoranth hizmeti çalışıyor mu?)";

// An instant as a FILETIME value (100 ns since 1601, UTC).
using Instant = ULONGLONG;
constexpr Instant ticks_per_minute = 600'000'000ULL;

Instant now_utc() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

FILETIME file_time(Instant t) { return {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)}; }

// RFC 3339 with the given offset from UTC in minutes ("Z" for none), whole seconds.
std::string rfc3339(Instant utc, int offset_minutes) {
    const FILETIME shifted =
        file_time(utc + static_cast<Instant>(static_cast<LONGLONG>(offset_minutes) *
                                             static_cast<LONGLONG>(ticks_per_minute)));
    SYSTEMTIME s{};
    FileTimeToSystemTime(&shifted, &s);
    char text[40];
    std::snprintf(text, sizeof(text), "%04u-%02u-%02uT%02u:%02u:%02u", s.wYear, s.wMonth, s.wDay,
                  s.wHour, s.wMinute, s.wSecond);
    std::string result = text;
    if (offset_minutes == 0) return result + "Z";
    const int magnitude = offset_minutes < 0 ? -offset_minutes : offset_minutes;
    std::snprintf(text, sizeof(text), "%c%02d:%02d", offset_minutes < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return result + text;
}

// The prefix's local wall clock of an instant a few minutes old, "%H:%M". The system's own
// conversion at today's bias is right for such an instant (no zone change in between).
std::string local_clock(Instant utc) {
    const FILETIME in_utc = file_time(utc);
    FILETIME local{};
    SYSTEMTIME s{};
    if (!FileTimeToLocalFileTime(&in_utc, &local) || !FileTimeToSystemTime(&local, &s)) return "?";
    char text[8];
    std::snprintf(text, sizeof(text), "%02u:%02u", s.wHour, s.wMinute);
    return text;
}

struct SimulatedSession {
    const char* session_id;
    const char* controller_label;
    const char* user_email;
    const char* client_ip;
    Instant started_at;
    int written_offset_minutes;  // how the file writes the start time
    const char* sas;

    std::string json() const {
        return std::string("{\"session_id\": \"") + session_id + "\", \"controller_label\": \"" +
               controller_label + "\", \"user_email\": \"" + user_email + "\", \"client_ip\": \"" +
               client_ip + "\", \"started_at\": \"" + rfc3339(started_at, written_offset_minutes) +
               "\", \"sas\": \"" + sas + "\"}";
    }
};

class ManagerSessions : public testing::Test {
protected:
    std::unique_ptr<Child> app;
    std::unique_ptr<WindowDriver> ui;

    void SetUp() override {
        ASSERT_FALSE(fs::exists(vltest::host_install_dir)) << "left over by an earlier test";
        ASSERT_FALSE(fs::exists(vltest::host_data_dir)) << "left over by an earlier test";
    }
    void TearDown() override {
        ui.reset();
        app.reset();  // an unlocked manager only hides on close: ended by its own handle
        vltest::remove_installed_host();
    }

    void start(const std::wstring& options = L"") {
        ui.reset();
        app = std::make_unique<Child>(vltest::quoted(vltest::product_exe()) + options);
        ASSERT_TRUE(app->started());
        ui = vltest::wait_for_product_window(app->pid(), 1.0f);
        ASSERT_TRUE(ui);
    }
    std::string title() const { return ui->text(Ctl::page_title); }
    std::string sessions() const { return ui->text(Ctl::sessions_text); }

    void install_and_unlock(const std::string& pin) {
        start();
        if (HasFatalFailure()) return;
        vltest::install_through_window(*ui, *app, pin);
        if (HasFatalFailure()) return;
        ASSERT_EQ(vltest::host_service_state(), static_cast<DWORD>(SERVICE_RUNNING));

        start(L" --uygulama");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ui->wait_for_title("Giriş"));
        ui->set_text(Ctl::pin_box_1, pin);
        ui->click(Ctl::main_button);
        ASSERT_TRUE(vltest::wait_until([&] { return title() == manager_on_title; }, 30s))
            << title() << " / " << ui->text(Ctl::message_line);
    }

    // Replaces the service's simulation file whole, so that it never reads half of it.
    void simulate_sessions(const std::vector<SimulatedSession>& list) {
        std::string text = "{\"active_sessions\": [";
        for (std::size_t i = 0; i < list.size(); ++i) text += (i ? ", " : "") + list[i].json();
        text += "]}";
        const fs::path file = vltest::host_data_dir / L"simulated-sessions.json";
        const fs::path next = vltest::host_data_dir / L"simulated-sessions.json.new";
        vltest::write_text(next, text);
        ASSERT_TRUE(MoveFileExW(next.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING));
    }

    // The listener reconnects about every 2 seconds; give it several cycles.
    void expect_sessions_text(const std::string& wanted) {
        EXPECT_TRUE(vltest::wait_until([&] { return sessions() == wanted; }, 20s))
            << "shown: " << sessions() << "\nwanted: " << wanted;
    }
};

TEST_F(ManagerSessions, FollowsTheServicesSessionsAccessAndStop) {
    install_and_unlock("4821");
    if (HasFatalFailure()) return;
    expect_sessions_text(nobody_text);

    // Access off: once the service reports it, the empty list says so.
    ui->click(Ctl::access_button);
    HWND box = nullptr;
    ASSERT_TRUE(vltest::wait_until(
        [&] { return (box = vltest::find_message_box(app->pid())) != nullptr; }));
    PostMessageW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    ASSERT_TRUE(vltest::wait_until([&] { return title() == manager_off_title; }, 30s)) << title();
    expect_sessions_text(nobody_access_off_text);
    ui->click(Ctl::access_button);  // switching on asks nothing
    ASSERT_TRUE(vltest::wait_until([&] { return title() == manager_on_title; }, 30s)) << title();
    expect_sessions_text(nobody_text);

    const Instant now = now_utc();
    const SimulatedSession first{"0f8fad5b-d9cb-469f-a165-70867728950e",
                                 "Ayşe'nin telefonu",
                                 "ayse@example.com",
                                 "192.0.2.7",
                                 now - 7 * ticks_per_minute,
                                 0,
                                 "482177"};
    const SimulatedSession second{"{7c9e6679-7425-40de-944b-e07fc1f90ae7}",
                                  "Telefon",
                                  "",
                                  "198.51.100.23",
                                  now - 2 * ticks_per_minute,
                                  180,
                                  "9051-33"};
    const std::string first_entry =
        "● Bağlı: ayse@example.com — Ayşe'nin telefonu\nIP 192.0.2.7 · " +
        local_clock(first.started_at) + " saatinden beri · güvenlik\u00A0kodu\u00A0482\u00A0177";
    const std::string second_entry = "● Bağlı: Telefon\nIP 198.51.100.23 · " +
                                     local_clock(second.started_at) +
                                     " saatinden beri · güvenlik\u00A0kodu\u00A0905\u00A01-33";

    simulate_sessions({first});
    if (HasFatalFailure()) return;
    expect_sessions_text(first_entry);

    simulate_sessions({first, second});
    if (HasFatalFailure()) return;
    expect_sessions_text(first_entry + "\r\n" + second_entry);

    // The service stopped through the service control manager: no status any more.
    ASSERT_TRUE(vltest::send_stop());
    ASSERT_TRUE(vltest::wait_for_state(SERVICE_STOPPED, 30s));
    expect_sessions_text(no_status_text);
    EXPECT_TRUE(app->running());
}

}  // namespace

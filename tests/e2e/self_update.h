#pragma once
// What the self-update window tests share: a host installed through this build's window, the
// download area of the HTTPS test server that with_https_server.sh --product-origin starts,
// the curl stand-in (curl_stand_in.h: in the private prefix's system folder under Wine), and
// the product window of the installer that a
// manager hands off to.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "e2e/installed_host.h"
#include "e2e/window_driver.h"
#include "support/curl_stand_in.h"
#include "support/install_test_support.h"
#include "support/win_test_support.h"

namespace vltest {

inline std::wstring env_text(const wchar_t* name) {
    wchar_t buffer[4096];
    const DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
    return n == 0 || n >= 4096 ? std::wstring() : std::wstring(buffer, n);
}

// A visible product window of any process but the given one.
inline HWND other_product_window(DWORD not_this_pid, DWORD* pid) {
    HWND found = nullptr;
    for (HWND w = FindWindowW(product_window_class, product_window_title); w != nullptr;
         w = FindWindowExW(nullptr, w, product_window_class, product_window_title)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner != not_this_pid && IsWindowVisible(w)) {
            found = w;
            *pid = owner;
        }
    }
    return found;
}

class SelfUpdateTest : public testing::Test {
protected:
    const std::filesystem::path& install = host_install_dir;
    std::filesystem::path web_indir =
        std::filesystem::path(env_text(L"VL_TEST_WEB_ROOT")) / L"indir";
    std::unique_ptr<CurlStandIn> curl;
    std::unique_ptr<Child> app;
    std::unique_ptr<WindowDriver> ui;

    void SetUp() override {
        ASSERT_FALSE(env_text(L"VL_TEST_CONNECT_TO").empty())
            << "run through with_https_server.sh --product-origin (a ctest entry of its own)";
        ASSERT_FALSE(std::filesystem::exists(install)) << "left over by an earlier test";
        curl = std::make_unique<CurlStandIn>();
        ASSERT_TRUE(curl->ok());
        std::filesystem::create_directories(web_indir);
    }
    void TearDown() override {
        using namespace std::chrono_literals;
        if (app && app->running()) {
            for (HWND w : windows_of(app->pid(), product_window_class, product_window_title))
                PostMessageW(w, WM_CLOSE, 0, 0);
            app->wait(5s);
        }
        app.reset();
        remove_installed_host();
        std::error_code ignored;
        std::filesystem::remove_all(web_indir, ignored);
        curl.reset();
    }

    void start(const std::filesystem::path& exe, const std::wstring& options = L"") {
        app = std::make_unique<Child>(quoted(exe) + options);
        ASSERT_TRUE(app->started());
        ui = wait_for_product_window(app->pid(), 1.0f);
        ASSERT_TRUE(ui);
    }
    std::string title() const { return ui->text(Ctl::page_title); }

    // Installs the host by working the window of `installer` (this build's by default).
    void install_host(const std::string& pin,
                      const std::filesystem::path& installer = product_exe()) {
        start(installer);
        if (HasFatalFailure()) return;
        install_through_window(*ui, *app, pin);
    }

    // The installed manager, unlocked with the PIN, until its update button offers a release.
    void open_manager_until_offer(const std::string& pin, const std::string& caption) {
        using namespace std::chrono_literals;
        start(install / L"Velmoranth.exe", L" --uygulama");
        if (HasFatalFailure()) return;
        ASSERT_TRUE(ui->wait_for_title("Giriş"));
        ui->set_text(Ctl::pin_box_1, pin);
        ui->click(Ctl::main_button);
        ASSERT_TRUE(wait_until([&] { return ui->shown(Ctl::update_button); }, 30s)) << title();
        ASSERT_TRUE(wait_until([&] { return ui->text(Ctl::update_button) == caption; }, 30s))
            << ui->text(Ctl::update_button);
        ASSERT_TRUE(ui->enabled(Ctl::update_button));
    }

    // Presses the offered update: the manager hands off and ends with status 0, and the
    // downloaded installer updates at once. *installer is its window once it shows the result.
    void update_and_wait_for_new_installer(HWND* installer) {
        using namespace std::chrono_literals;
        const DWORD manager_pid = app->pid();
        ui->click(Ctl::update_button);
        EXPECT_EQ(app->wait(60s), 0u);
        DWORD installer_pid = 0;
        ASSERT_TRUE(wait_until(
            [&] {
                return (*installer = other_product_window(manager_pid, &installer_pid)) != nullptr;
            },
            30s));
        WindowDriver new_ui(*installer, 1.0f);
        ASSERT_TRUE(
            wait_until([&] { return new_ui.text(Ctl::page_title) == "Güncellendi ✓"; }, 90s))
            << new_ui.text(Ctl::page_title);
    }

    // The installer the update started runs from the download folder, under a name of the
    // manager's making; closing it leaves the folder free.
    void expect_running_download_and_close(HWND installer, const std::wstring& name_start) {
        using namespace std::chrono_literals;
        EXPECT_EQ(processes_under(install / L"guncelleme").size(), 1u);
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(install / L"guncelleme"))
            found = found || entry.path().filename().wstring().starts_with(name_start);
        EXPECT_TRUE(found);
        PostMessageW(installer, WM_CLOSE, 0, 0);
        wait_until([&] { return processes_under(install / L"guncelleme").empty(); }, 10s);
    }
};

}  // namespace vltest

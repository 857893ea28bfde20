#pragma once
// The host as an installation through the window leaves it on this machine, and its removal
// whatever state a test left it in (service, processes, uninstall entry, shortcuts, folders).
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include "e2e/window_driver.h"
#include "install/uninstall_entry_win.h"
#include "support/install_test_support.h"
#include "support/service_test_support.h"
#include "support/win_test_support.h"

namespace vltest {

// Wine resets ProgramFiles in every new process, so the prefix's real locations are used.
inline const std::filesystem::path host_install_dir = L"C:\\Program Files\\Velmoranth";
inline const std::filesystem::path host_data_dir = L"C:\\ProgramData\\Velmoranth";

// A first installation worked through the window the product has just opened, from the
// welcome page to "Bitir"; the installer ends with status 0. Fatal failures stop the caller's
// test through HasFatalFailure().
inline void install_through_window(const WindowDriver& ui, const Child& app,
                                   const std::string& pin) {
    using namespace std::chrono_literals;
    ASSERT_TRUE(ui.wait_for_title("Kurulum"));
    ui.click(Ctl::main_button);
    ASSERT_TRUE(ui.wait_for_title("PIN belirleyin"));
    ui.set_text(Ctl::pin_box_1, pin);
    ui.set_text(Ctl::pin_box_2, pin);
    ui.click(Ctl::main_button);
    ASSERT_TRUE(wait_until([&] { return ui.text(Ctl::page_title) == "Kurulum tamamlandı ✓"; }, 90s))
        << ui.text(Ctl::page_title);
    ui.click(Ctl::main_button);  // "Bitir"
    ASSERT_EQ(app.wait(10s), 0u);
}

// A placeholder "VelmoranthHost" service (never started) for a host that only looks installed;
// deleted at the end.
class RegisteredService {
public:
    explicit RegisteredService(const std::filesystem::path& program) {
        manager_ = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        if (!manager_) return;
        const std::wstring command = quoted(program);
        service_ =
            CreateServiceW(manager_, L"VelmoranthHost", L"VelmoranthHost", SERVICE_ALL_ACCESS,
                           SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                           command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ~RegisteredService() {
        if (service_) {
            DeleteService(service_);
            CloseServiceHandle(service_);
        }
        if (manager_) CloseServiceHandle(manager_);
    }
    RegisteredService(const RegisteredService&) = delete;
    RegisteredService& operator=(const RegisteredService&) = delete;
    bool ok() const { return service_ != nullptr; }

private:
    SC_HANDLE manager_ = nullptr;
    SC_HANDLE service_ = nullptr;
};

inline void remove_installed_host() {
    delete_host_service();
    vl::remove_uninstall_entry();
    std::error_code ignored;
    for (const wchar_t* link :
         {L"C:\\users\\Public\\Desktop\\Velmoranth.lnk",
          L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Velmoranth.lnk"})
        std::filesystem::remove(link, ignored);
    // A tray that explorer starts late, or a process that has just ended, can still hold the
    // folder for a moment.
    wait_until(
        [] {
            end_processes_under(host_install_dir);
            std::error_code busy;
            std::filesystem::remove_all(host_install_dir, busy);
            return !std::filesystem::exists(host_install_dir);
        },
        std::chrono::seconds(15));
    std::filesystem::remove_all(host_data_dir, ignored);
}

}  // namespace vltest

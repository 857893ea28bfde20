#pragma once
// The host as an installation through the window leaves it on this machine, and its removal
// whatever state a test left it in (service, processes, uninstall entry, shortcuts, folders).
#include <windows.h>

#include <filesystem>
#include <system_error>

#include "install/uninstall_entry_win.h"
#include "support/install_test_support.h"
#include "support/service_test_support.h"
#include "support/win_test_support.h"

namespace vltest {

// Wine resets ProgramFiles in every new process, so the prefix's real locations are used.
inline const std::filesystem::path host_install_dir = L"C:\\Program Files\\Velmoranth";
inline const std::filesystem::path host_data_dir = L"C:\\ProgramData\\Velmoranth";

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

#pragma once
// A private machine for installation tests: every location the installer uses points into a
// temporary folder, the host service is deleted before and after, and every process that runs
// from the private install folder is ended by its id when the test is done.
#include <windows.h>
// After windows.h, which they need.
#include <tlhelp32.h>

#include <algorithm>
#include <cwctype>
#include <span>
#include <vector>

#include "install/install_win.h"
#include "install/uninstall_entry_win.h"
#include "support/command_runner_win.h"
#include "support/service_test_support.h"
#include "support/win_test_support.h"

namespace vltest {

inline std::wstring lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return std::towlower(c); });
    return text;
}

// Ids of the processes whose program file lies in `folder` (compared without letter case).
inline std::vector<DWORD> processes_under(const fs::path& folder) {
    std::vector<DWORD> found;
    const std::wstring prefix = lower(folder.wstring() + L"\\");
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (process == nullptr) continue;
        wchar_t image[MAX_PATH * 4];
        DWORD size = MAX_PATH * 4;
        if (QueryFullProcessImageNameW(process, 0, image, &size) &&
            lower(image).rfind(prefix, 0) == 0)
            found.push_back(entry.th32ProcessID);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

// Ids of the processes running exactly this program file.
inline std::vector<DWORD> processes_of(const fs::path& program) {
    std::vector<DWORD> found;
    for (DWORD pid : processes_under(program.parent_path())) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (process == nullptr) continue;
        wchar_t image[MAX_PATH * 4];
        DWORD size = MAX_PATH * 4;
        if (QueryFullProcessImageNameW(process, 0, image, &size) &&
            lower(image) == lower(program.wstring()))
            found.push_back(pid);
        CloseHandle(process);
    }
    return found;
}

inline bool runs_from(const fs::path& program) { return !processes_of(program).empty(); }

inline void end_processes(const std::vector<DWORD>& ids) {
    for (DWORD pid : ids) {
        if (pid == GetCurrentProcessId()) continue;
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
            TerminateProcess(process, 99);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
}

inline void end_processes_under(const fs::path& folder) { end_processes(processes_under(folder)); }

class PrivateMachine {
public:
    TempDir root;
    fs::path program_files = root / L"Program Files";
    fs::path program_data = root / L"ProgramData";
    fs::path users = root / L"Users";
    fs::path dir = program_files / L"Velmoranth";
    fs::path own_send_to = users / L"Owner\\AppData\\Roaming\\Microsoft\\Windows\\SendTo";
    fs::path desktop_link = users / L"Public\\Desktop\\Velmoranth.lnk";
    fs::path start_menu_link =
        program_data / L"Microsoft\\Windows\\Start Menu\\Programs\\Velmoranth.lnk";
    fs::path host_data = program_data / L"Velmoranth";

    PrivateMachine()
        : program_files_env_(L"ProgramFiles", program_files.wstring()),
          program_data_env_(L"ProgramData", program_data.wstring()),
          public_env_(L"PUBLIC", (users / L"Public").wstring()),
          appdata_env_(L"APPDATA", (users / L"Owner\\AppData\\Roaming").wstring()) {
        fs::create_directories(desktop_link.parent_path());
        fs::create_directories(start_menu_link.parent_path());
        fs::create_directories(own_send_to);
        for (const wchar_t* name :
             {L"velmoranth-service.exe", L"velmoranth-session.exe", L"velmoranth-tray.exe"})
            payloads_.push_back(read_bytes(payload_file(name)));
        vl::remove_uninstall_entry();
    }
    ~PrivateMachine() {
        delete_host_service();
        vl::remove_uninstall_entry();
        // explorer may start a tray a moment after an installation returns, and a process that
        // has just ended can still hold its folder for a moment: retry until all is gone.
        wait_until(
            [&] {
                end_processes_under(dir);
                std::error_code ignored;
                fs::remove_all(root.path(), ignored);
                return !fs::exists(root.path());
            },
            std::chrono::seconds(15));
    }
    PrivateMachine(const PrivateMachine&) = delete;
    PrivateMachine& operator=(const PrivateMachine&) = delete;

    const std::vector<std::uint8_t>& payload(vl::Payload p) const {
        return payloads_[static_cast<int>(p)];
    }
    vl::PayloadSource payload_source() const {
        return [this](vl::Payload p) { return std::span<const std::uint8_t>(payload(p)); };
    }

private:
    HostServiceCleanup service_cleanup_;
    ScopedEnv program_files_env_, program_data_env_, public_env_, appdata_env_;
    std::vector<std::vector<std::uint8_t>> payloads_;
};

}  // namespace vltest

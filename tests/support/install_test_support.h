#pragma once
// The machine of an installation test: the installer uses the system's own folders (of the test's
// own prefix), so what it leaves there is removed before and after, the host service is deleted
// before and after, and every process that runs from the install folder is ended by its id when
// the test is done. The environment names decoy folders meanwhile: an installer that followed
// it would leave its files there and miss the places the test reads.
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

// Whether a program of this name runs as a child of the process `parent`: for example the
// delayed folder removal an uninstallation leaves behind.
inline bool runs_as_child_of(DWORD parent, const wchar_t* image_name) {
    bool found = false;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry))
        found = entry.th32ParentProcessID == parent && lower(entry.szExeFile) == lower(image_name);
    CloseHandle(snapshot);
    return found;
}

inline bool runs_as_child(const wchar_t* image_name) {
    return runs_as_child_of(GetCurrentProcessId(), image_name);
}

class PrivateMachine {
public:
    TempDir root;  // the decoys, and room for a test's own files
    fs::path program_files = system_folders.program_files;
    fs::path program_data = system_folders.program_data;
    fs::path dir = program_files / L"Velmoranth";
    fs::path own_send_to = system_folders.appdata / L"Microsoft\\Windows\\SendTo";
    fs::path desktop_link = system_folders.public_dir / L"Desktop\\Velmoranth.lnk";
    fs::path start_menu_link =
        program_data / L"Microsoft\\Windows\\Start Menu\\Programs\\Velmoranth.lnk";
    fs::path host_data = program_data / L"Velmoranth";

    PrivateMachine()
        : program_files_env_(L"ProgramFiles", (root / L"Program Files").wstring()),
          public_env_(L"PUBLIC", (root / L"Users\\Public").wstring()),
          appdata_env_(L"APPDATA", (root / L"Users\\Owner\\AppData\\Roaming").wstring()) {
        // ProgramData keeps its value: the stand-in host's own commands take their data folder
        // from it, and they must meet the service's.
        remove_what_an_installation_leaves();
        for (const fs::path& folder :
             {desktop_link.parent_path(), start_menu_link.parent_path(), own_send_to,
              root / L"Program Files", root / L"Users\\Public\\Desktop",
              root / L"Users\\Owner\\AppData\\Roaming\\Microsoft\\Windows\\SendTo"})
            fs::create_directories(folder);
        for (const wchar_t* name :
             {L"velmoranth-service.exe", L"velmoranth-session.exe", L"velmoranth-tray.exe"})
            payloads_.push_back(read_bytes(payload_file(name)));
        vl::remove_uninstall_entry();
    }
    ~PrivateMachine() {
        delete_host_service();
        vl::remove_uninstall_entry();
        remove_what_an_installation_leaves();
        std::error_code ignored;
        fs::remove_all(root.path(), ignored);
    }
    PrivateMachine(const PrivateMachine&) = delete;
    PrivateMachine& operator=(const PrivateMachine&) = delete;

    // Nothing went where the environment points.
    bool decoys_untouched() const {
        return fs::is_empty(root / L"Program Files") &&
               fs::is_empty(root / L"Users\\Public\\Desktop") &&
               fs::is_empty(root / L"Users\\Owner\\AppData\\Roaming\\Microsoft\\Windows\\SendTo");
    }

    const std::vector<std::uint8_t>& payload(vl::Payload p) const {
        return payloads_[static_cast<int>(p)];
    }
    vl::PayloadSource payload_source() const {
        return [this](vl::Payload p) { return std::span<const std::uint8_t>(payload(p)); };
    }

private:
    HostServiceCleanup service_cleanup_;
    ScopedEnv program_files_env_, public_env_, appdata_env_;
    std::vector<std::vector<std::uint8_t>> payloads_;

    void remove_what_an_installation_leaves() {
        // An uninstallation removes the folder a few seconds after it returns: that removal
        // must be over before the folder is used again.
        wait_until([] { return !runs_as_child(L"cmd.exe"); }, std::chrono::seconds(15));
        // explorer may start a tray a moment after an installation returns, and a process that
        // has just ended can still hold its folder for a moment: retry until all is gone.
        wait_until(
            [&] {
                end_processes_under(dir);
                std::error_code ignored;
                for (const fs::path& path : {dir, host_data, desktop_link, start_menu_link,
                                             own_send_to / L"Velmoranth.lnk"})
                    fs::remove_all(path, ignored);
                // A folder that is a mount point (the small disk) stays, empty.
                const bool dir_gone = !fs::exists(dir) || fs::is_empty(dir, ignored);
                return dir_gone && !fs::exists(host_data);
            },
            std::chrono::seconds(15));
    }
};

}  // namespace vltest

#include "install/host_processes_win.h"

#include <windows.h>
// after windows.h, which it needs
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "host_link/host_programs.h"
#include "install/layout_names.h"
#include "install/layout_win.h"
#include "install/taskkill_arguments.h"
#include "support/command_runner_win.h"
#include "support/desktop_shell_win.h"
#include "support/handles_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

constexpr DWORD pause_after_stopping_ms = 500;
constexpr DWORD wait_for_end_ms = 2000;
constexpr DWORD grace_before_ending_ms = 3000;

bool same_name_ignoring_case(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The ids of the running processes whose image is `image`, this process excepted.
std::vector<DWORD> other_processes_named(const std::wstring& image) {
    std::vector<DWORD> found;
    UniqueFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == GetCurrentProcessId()) continue;
        if (same_name_ignoring_case(entry.szExeFile, image)) found.push_back(entry.th32ProcessID);
    }
    return found;
}

// A copy that is on its way out (a manager that has just handed over to this installer) is
// given a moment to end by itself first.
void end_process_by_id(DWORD pid) {
    UniqueHandleValue process(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid));
    if (!process) return;
    if (WaitForSingleObject(process.get(), grace_before_ending_ms) == WAIT_OBJECT_0) return;
    if (TerminateProcess(process.get(), 1)) WaitForSingleObject(process.get(), wait_for_end_ms);
}

}  // namespace

void stop_host_processes() {
    for (const auto image : {host::tray_program, host::session_program}) {
        (void)run_captured("taskkill", taskkill_image_arguments(image));
    }
    Sleep(pause_after_stopping_ms);
}

void stop_other_manager_copies() {
    (void)run_captured("taskkill",
                       taskkill_others_arguments(layout::self_copy_name, GetCurrentProcessId()));
    // Nothing is left where taskkill took its filters; where it refused them, every copy is.
    for (const DWORD pid : other_processes_named(widen(layout::self_copy_name))) {
        end_process_by_id(pid);
    }
}

void launch_tray(const fs::path& folder) {
    (void)open_as_signed_in_user(display_text(folder / widen(host::tray_program)));
}

}  // namespace vl

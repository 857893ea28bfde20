#include "install/host_processes_win.h"

#include <windows.h>

#include <string>

#include "host_link/host_programs.h"
#include "install/layout_names.h"
#include "install/layout_win.h"
#include "support/command_runner_win.h"
#include "support/text_win.h"

namespace vl {

namespace {
constexpr DWORD pause_after_stopping_ms = 500;
}  // namespace

void stop_host_processes() {
    for (const auto image : {host::tray_program, host::session_program}) {
        (void)run_captured("taskkill", {"/F", "/IM", std::string(image)});
    }
    Sleep(pause_after_stopping_ms);
}

void stop_other_manager_copies() {
    (void)run_captured("taskkill",
                       {"/F", "/FI", "IMAGENAME eq " + std::string(layout::self_copy_name), "/FI",
                        "PID ne " + std::to_string(GetCurrentProcessId())});
}

void launch_tray(const fs::path& folder) {
    (void)start_detached("explorer.exe", {display_text(folder / widen(host::tray_program))}, false);
}

}  // namespace vl

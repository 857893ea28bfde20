#include "install/host_processes_win.h"

#include <windows.h>

#include <optional>
#include <string>

#include "host_link/host_programs.h"
#include "install/layout_names.h"
#include "install/layout_win.h"
#include "install/taskkill_arguments.h"
#include "support/command_runner_win.h"
#include "support/desktop_shell_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

constexpr DWORD pause_after_stopping_ms = 500;

// The session this program runs in; nullopt when it cannot be told, and then nothing is stopped
// rather than every user's copy.
std::optional<DWORD> own_session() {
    DWORD session = 0;
    if (!ProcessIdToSessionId(GetCurrentProcessId(), &session)) return std::nullopt;
    return session;
}

}  // namespace

void stop_host_processes() {
    if (const auto session = own_session()) {
        for (const auto image : {host::tray_program, host::session_program}) {
            (void)run_captured("taskkill", taskkill_image_arguments(image, *session));
        }
    }
    Sleep(pause_after_stopping_ms);
}

void stop_other_manager_copies() {
    const auto session = own_session();
    if (!session) return;
    (void)run_captured("taskkill", taskkill_others_arguments(layout::self_copy_name,
                                                             GetCurrentProcessId(), *session));
}

void launch_tray(const fs::path& folder) {
    (void)open_as_signed_in_user(display_text(folder / widen(host::tray_program)));
}

}  // namespace vl

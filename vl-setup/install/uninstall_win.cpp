#include "install/uninstall_win.h"

#include <windows.h>

#include <mutex>
#include <optional>

#include "host_link/host_programs.h"
#include "host_link/service_client_win.h"
#include "install/delayed_removal_win.h"
#include "install/host_processes_win.h"
#include "install/layout_names.h"
#include "install/layout_win.h"
#include "install/service_control_win.h"
#include "install/shortcuts_win.h"
#include "install/uninstall_entry_win.h"
#include "support/running_exe_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

constexpr DWORD pause_before_deleting_ms = 800;

bool file_exists(const fs::path& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The folder this process has handed to the delayed removal, if any; written by the job
// runner's worker, read at the program's end.
class RemovedFolder {
public:
    void remember(const fs::path& dir) {
        std::lock_guard lock(mutex_);
        dir_ = dir;
    }
    std::optional<fs::path> get() {
        std::lock_guard lock(mutex_);
        return dir_;
    }

private:
    std::mutex mutex_;
    std::optional<fs::path> dir_;
};

RemovedFolder& removed_folder() {
    static RemovedFolder folder;
    return folder;
}

Error service_still_registered(const std::optional<Error>& uninstall_failure) {
    Error error(
        "Velmoranth hizmeti kaldırılamadı, hâlâ kayıtlı. Bilgisayarı yeniden başlatıp "
        "kaldırmayı yeniden deneyin");
    if (uninstall_failure) error.causes.push_back(uninstall_failure->line());
    return error;
}

}  // namespace

Result<RemovalOutcome> uninstall() {
    const fs::path dir = install_dir();
    stop_host_processes();
    stop_other_manager_copies();
    // The service goes first: while it is registered, the entry, the manager and the files
    // stay, so that the owner can try again from where the removal began.
    std::optional<Error> uninstall_failure;
    if (file_exists(dir / widen(host::service_program))) {
        if (auto removed = service_uninstall(dir); !removed) uninstall_failure = removed.error();
    }
    RemovalOutcome outcome;
    switch (service_presence()) {
        case ServicePresence::Registered:
            return fail(service_still_registered(uninstall_failure));
        case ServicePresence::MarkedForDeletion:
            // It goes once the last handle to it closes, but serves on while its process runs.
            outcome.service_runs_until_restart = !wait_for_deleted_service_to_end();
            break;
        case ServicePresence::Absent:
            break;
    }
    remove_shortcuts();
    remove_uninstall_entry();
    Sleep(pause_before_deleting_ms);
    for (const auto name :
         {host::service_program, host::session_program, host::tray_program, layout::icon_name}) {
        DeleteFileW((dir / widen(name)).c_str());
    }
    // This program usually runs from the folder; cmd removes it once we have had time to exit.
    (void)start_delayed_folder_removal(dir);
    removed_folder().remember(dir);
    return outcome;
}

void finish_folder_removal_at_exit() {
    const auto dir = removed_folder().get();
    if (!dir) return;
    const auto exe = running_exe_path();
    if (!exe || !path_starts_with(*exe, *dir)) return;
    // The first removal could not take this program's own file while it ran (the owner read
    // the removal page for more than a few seconds); this one runs after we have exited.
    (void)start_delayed_folder_removal(*dir);
}

}  // namespace vl

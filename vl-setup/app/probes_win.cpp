/*
 * Gathers the start-up facts from the service registration, file metadata and the running
 * program's own path, and clears the update folder under the same path check.
 */
#include "app/probes_win.h"

#include <windows.h>

#include <string>
#include <system_error>

#include "host_link/host_programs.h"
#include "install/layout_win.h"
#include "install/service_control_win.h"
#include "support/running_exe_win.h"
#include "support/text_win.h"

namespace vl {

namespace {

bool metadata_readable(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0;
}

}  // namespace

MachineFacts probe_machine() {
    MachineFacts facts;
    // A registration without its program file, or the file alone, does not count as installed.
    facts.installed =
        service_registered() && metadata_readable(install_dir() / widen(host::service_program));
    facts.secrets_present = secrets_file_present();
    if (const auto exe = running_exe_path()) {
        const auto folder = exe->parent_path();
        // A path with no folder part gives an empty parent, and a bare root is its own parent;
        // neither counts.
        facts.in_install_folder =
            !folder.empty() && folder != *exe && same_path_components(folder, install_dir());
    }
    return facts;
}

bool secrets_file_present() { return metadata_readable(secrets_file()); }

void remove_update_folder_unless_running_from_it() {
    const auto folder = update_dir();
    const auto exe = running_exe_path();
    // Matches at any depth below the folder; an unknown program path does not stop the removal.
    if (exe && path_starts_with(*exe, folder)) return;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace vl

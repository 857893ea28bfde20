#pragma once
// The all-users desktop and Start menu shortcuts to the manager, and the SendTo shortcuts to
// the tray program, written through the shell-link interface.
#include <filesystem>
#include <string>

#include "support/error.h"

namespace vl {

struct ShellLink {
    std::filesystem::path target;
    std::wstring arguments;
    std::filesystem::path working_folder;  // empty: none
    std::filesystem::path icon;            // image index 0; empty: none
    std::wstring description;              // empty: none
};

// Writes one .lnk file, replacing an existing one. Empty fields are not set.
Status save_shell_link(const std::filesystem::path& link_file, const ShellLink& link);

// The manager shortcut (target Velmoranth.exe "--uygulama") at each path of shortcut_paths();
// a failure of one does not stop the other, and nothing is reported.
void create_app_shortcuts(const std::filesystem::path& dir);
// The tray shortcut (target velmoranth-tray.exe "--gonder") in each folder of send_to_folders().
void create_send_to_shortcuts(const std::filesystem::path& dir);
// Deletes every shortcut above that exists; silent.
void remove_shortcuts();

}  // namespace vl

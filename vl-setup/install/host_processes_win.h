#pragma once
// Stopping the host's user-side programs and the other manager copies before their files are
// replaced or removed, and starting the tray program again afterwards.
#include <filesystem>

namespace vl {

// taskkill by image name for the tray program and the session agent, then a 500 ms pause.
void stop_host_processes();

// taskkill of every "Velmoranth.exe" except this process (its own id is filtered out), so the
// installing program is never stopped whatever its file is called. Where taskkill refuses the
// filters (Wine's does) the copies still running are ended here by their process ids.
void stop_other_manager_copies();

// The tray program from `folder`, started by the desktop's shell so that it runs as the
// signed-in user, not elevated (desktop_shell_win.h); not waited for, errors ignored.
void launch_tray(const std::filesystem::path& folder);

}  // namespace vl

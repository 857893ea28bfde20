#pragma once
// Stopping the host's user-side programs and the other manager copies before their files are
// replaced, and starting the tray program again afterwards.
#include <filesystem>

namespace vl {

// taskkill by image name for the tray program and the session agent, then a 500 ms pause.
void stop_host_processes();

// taskkill of every "Velmoranth.exe" except this process (its own id is filtered out), so the
// installing program is never stopped whatever its file is called.
void stop_other_manager_copies();

// The tray program from `folder`, started through explorer.exe so that it runs as the desktop
// user would start it; not waited for, errors ignored.
void launch_tray(const std::filesystem::path& folder);

}  // namespace vl

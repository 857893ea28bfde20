#pragma once
// The web panel's devices page, preferably in an Edge application window reached through a
// shortcut; otherwise the address in the default browser. Nothing is reported back.
#include <filesystem>
#include <string>
#include <string_view>

#include "build_settings.h"

namespace vl {

// Writes one shortcut file through the shell-link interface: target Edge, arguments "--app="
// and the address, the icon (index 0) when `icon` is not empty, nothing else. True only when
// the file exists afterwards.
bool make_app_shortcut(const std::filesystem::path& shortcut, const std::filesystem::path& target,
                       const std::string& address, const std::filesystem::path& icon);

// What is opened: the shortcut made in the install folder or the temporary folder, or else the
// address itself (no Edge, or no shortcut could be made).
std::string web_panel_target(std::string_view path, std::string_view origin = build::web_origin);

// The worker's body: opens web_panel_target as the signed-in user (desktop_shell_win.h).
void open_web_panel(std::string_view path, std::string_view origin = build::web_origin);

// Runs open_web_panel on a detached worker of its own.
void start_panel_launch_worker(std::string path);

}  // namespace vl

#pragma once
// The command line and the launch decision: installer or manager, or a hand-over to a
// manager window that is already running.
#include <optional>
#include <span>
#include <string>

namespace vl {

struct LaunchOptions {
    bool uninstall_requested = false;   // "--kaldir" or "--uninstall"
    bool app_requested = false;         // "--uygulama" or "--demo-app"
    bool pin_change_requested = false;  // "--pin-degistir"
    bool update_now = false;            // "--guncelle"
    std::optional<std::string> api;     // the argument after the first "--api", if any
};

// Arguments in UTF-8, the program path first; an option counts only as a whole, exact argument.
LaunchOptions parse_launch_options(std::span<const std::string> args);

struct MachineFacts {
    bool installed = false;          // service registered and its program in the install folder
    bool secrets_present = false;    // the host's secrets file exists
    bool in_install_folder = false;  // this executable runs from the install folder
};

enum class LaunchMode { HandOver, Manager, Installer };

bool want_manager(const LaunchOptions& options, const MachineFacts& facts);
// Whether to look for a running manager window at all (rows 1 and 2 of the decision).
bool should_search_for_running_window(const LaunchOptions& options, const MachineFacts& facts);
LaunchMode decide_launch(const LaunchOptions& options, const MachineFacts& facts,
                         bool running_window_found);
// In installer mode, "--guncelle" on an installed host presses the update button at once.
bool update_starts_at_once(const LaunchOptions& options, const MachineFacts& facts);

}  // namespace vl

/*
 * Turns the command line and three facts about the machine into a launch mode, without touching
 * the system itself. The caller parses the options, asks should_search_for_running_window, and
 * passes the outcome of that search to decide_launch, which repeats the same test. Unknown
 * arguments are ignored.
 */
#include "flow/launch.h"

#include "install/api_base.h"

namespace vl {

LaunchOptions parse_launch_options(std::span<const std::string> args) {
    LaunchOptions options;
    for (const std::string& arg : args) {
        if (arg == "--kaldir" || arg == "--uninstall") options.uninstall_requested = true;
        if (arg == "--uygulama" || arg == "--demo-app") options.app_requested = true;
        if (arg == "--pin-degistir") options.pin_change_requested = true;
        if (arg == "--guncelle") options.update_now = true;
    }
    options.api = api_option(args);
    return options;
}

bool want_manager(const LaunchOptions& options, const MachineFacts& facts) {
    return facts.in_install_folder || options.pin_change_requested || options.app_requested;
}

bool should_search_for_running_window(const LaunchOptions& options, const MachineFacts& facts) {
    return want_manager(options, facts) && facts.installed && !options.uninstall_requested &&
           facts.secrets_present;
}

LaunchMode decide_launch(const LaunchOptions& options, const MachineFacts& facts,
                         bool running_window_found) {
    // A search result counts only when the conditions for a search hold. For example, "--uygulama"
    // without the secrets file gives Installer even if running_window_found is true.
    if (!should_search_for_running_window(options, facts)) return LaunchMode::Installer;
    return running_window_found ? LaunchMode::HandOver : LaunchMode::Manager;
}

bool update_starts_at_once(const LaunchOptions& options, const MachineFacts& facts) {
    return options.update_now && facts.installed && facts.secrets_present &&
           !options.uninstall_requested;
}

}  // namespace vl

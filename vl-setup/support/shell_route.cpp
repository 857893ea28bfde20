#include "support/shell_route.h"

namespace vl {

ShellRoute choose_shell_route(const ShellRouteSteps& steps) {
    bool shell_window_seen = false;
    for (int ask = 1;; ++ask) {
        if (steps.ask_desktop_shell()) return ShellRoute::desktop_shell;
        shell_window_seen = shell_window_seen || steps.shell_window_exists();
        if (!shell_window_seen) {
            return steps.start_explorer() ? ShellRoute::explorer : ShellRoute::none;
        }
        if (ask >= steps.asks) return ShellRoute::none;
        steps.pause();
    }
}

}  // namespace vl

#pragma once
// Which way a program is opened for the signed-in user, and when to give up asking the
// desktop's shell. Elevated, "explorer.exe <target>" may run the target with our rights, so it
// is used only where the desktop has no shell window at all.
#include <functional>

namespace vl {

enum class ShellRoute {
    desktop_shell,  // IShellDispatch2::ShellExecute of the desktop's shell view
    explorer,       // no shell window at all: "explorer.exe <target>" was started instead
    none,           // nothing was started
};

struct ShellRouteSteps {
    std::function<bool()> ask_desktop_shell;    // true when the shell took the request
    std::function<bool()> shell_window_exists;  // GetShellWindow() gives a window
    std::function<bool()> start_explorer;       // true when explorer.exe was started
    std::function<void()> pause;                // one pause between two asks
    int asks = 20;                              // with the pause, about 10 s in all
};

// Asks the desktop's shell. Where the desktop has no shell window, Explorer's command line is
// the only way there is. Where it has one that does not answer yet (just after sign-in, or
// while Explorer restarts), the shell is asked again, up to `asks` times in all, and the start
// fails after that: a window that was seen once is never bypassed.
ShellRoute choose_shell_route(const ShellRouteSteps& steps);

}  // namespace vl

#pragma once
// Starting programs and opening shortcuts and web addresses as the signed-in user would, not
// with this elevated program's rights: the request goes to the desktop's own shell (Explorer),
// which runs it in the user's session, profile and rights.
#include <string>

namespace vl {

enum class ShellRoute {
    desktop_shell,  // IShellDispatch2::ShellExecute of the desktop's shell view
    explorer,       // no such shell to ask: "explorer.exe <target>" was started instead
    none,           // neither could be started
};

// Opens `target` (a program's path, a shortcut file or a web address) with the "open" verb,
// in the system folder, through the desktop's shell view: ShellWindows finds the desktop
// window, its browser gives the active shell view, whose background object leads to the
// shell's IShellDispatch2. Where one of these is missing (no Explorer desktop, or a desktop
// of another user), "explorer.exe <target>" is started instead. Errors are not reported;
// the route that ran is returned.
ShellRoute open_as_signed_in_user(const std::string& target);

}  // namespace vl

#pragma once
// Starting programs and opening shortcuts and web addresses as the signed-in user would, not
// with this elevated program's rights: the request goes to the desktop's own shell (Explorer),
// which runs it in the user's session, profile and rights.
#include <string>

#include "support/shell_route.h"

namespace vl {

// Opens `target` (a program's path, a shortcut file or a web address) with the "open" verb,
// in the system folder, through the desktop's shell view: ShellWindows finds the desktop
// window, its browser gives the active shell view, whose background object leads to the
// shell's IShellDispatch2. Only where the desktop has no shell window at all (as under Wine
// without a desktop) is "explorer.exe <target>" started instead; a shell window that does not
// answer is asked again for about 10 s, and then nothing is started (choose_shell_route).
// Errors are not reported; the route that ran is returned.
ShellRoute open_as_signed_in_user(const std::string& target);

}  // namespace vl

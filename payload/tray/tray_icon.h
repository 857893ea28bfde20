#pragma once
// The notification-area icon and its menu. Runs the message loop until "Çık" is chosen.
#include <windows.h>

namespace vltray {

int run_tray_icon(HINSTANCE instance);

}  // namespace vltray

#pragma once
// The program's one top-level window.
#include <windows.h>

namespace vl {

// Registers the window class and creates the main window, hidden. Null when it cannot be made.
HWND create_main_window(HINSTANCE instance);

}  // namespace vl

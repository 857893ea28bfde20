#pragma once
// The program's one top-level window.
#include <windows.h>

#include "app/ui_state.h"

namespace vl {

// Registers the window class and creates the main window, hidden. Null when it cannot be made.
HWND create_main_window(HINSTANCE instance);

// Builds what the window shows (scale, GDI+, caption, size, fonts, controls, brushes, icon),
// fills the window state from the launch flags and publishes it to the window procedure.
void build_main_window(HWND window, const LaunchFlags& flags);

// Shows the first page through the flow (pressing the main button at once when asked).
void start_pages(bool press_main_at_once);

}  // namespace vl

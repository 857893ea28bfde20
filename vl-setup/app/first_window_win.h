#pragma once
// The start of every run up to the hidden main window: the launch facts read on a thread of
// their own while the window is made.
#include <windows.h>

#include "flow/launch.h"

namespace vl {

// What the launch decision needs.
struct LaunchFacts {
    LaunchOptions options;
    MachineFacts facts;
};

struct FirstWindow {
    HWND window = nullptr;  // hidden; null when another window of ours was there first, or on
                            // failure (GetLastError says why)
    LaunchFacts read;
};

// Registers the window class, then makes the window while the launch facts are read and GDI+
// and the common controls are loaded beside it.
FirstWindow open_first_window();

}  // namespace vl

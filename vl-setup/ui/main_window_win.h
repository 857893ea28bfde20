#pragma once
// The program's one top-level window.
#include <windows.h>

#include "flow/flow_effects.h"
#include "flow/ui_state.h"
#include "host_link/tray_status_slot.h"
#include "install/job_runner_win.h"
#include "update/update_check_win.h"

namespace vl {

// Registers the main window's class, once per process. The process's first class registration
// also sets up the system's own classes, and under Wine that set-up waits for the loader lock:
// it must come before any other thread loads a DLL whose start-up registers classes
// (comctl32, and shell32 that brings it in), or the two threads can wait for each other for
// good. False when the class cannot be registered (then creating the window fails too).
bool register_main_window_class(HINSTANCE instance);

// Creates the main window, hidden, of the class registered above. Null when it cannot be made.
HWND create_main_window(HINSTANCE instance);

// What the window is handed from outside: the effects that the flow asks for, and the slots
// that the workers fill before they post MSG_JOB_RESULT, MSG_UPDATE_REPORT or MSG_TRAY_STATUS.
// All of them must live as long as the window.
struct WindowLinks {
    FlowEffects& effects;
    JobResultSlot& job_results;
    UpdateReportSlot& update_reports;
    TrayStatusSlot& tray_statuses;
};

// Builds what the window paints with (scale, GDI+, caption, size, fonts, brushes, icon), fills
// the window state from the launch flags and publishes it to the window procedure.
void build_main_window(HWND window, const LaunchFlags& flags, const WindowLinks& links);

// Shows the first page through the flow (pressing the main button at once when asked). Only
// the controls a page shows are made before it is applied.
void start_pages(bool press_main_at_once);

// Makes the controls no page has shown yet, in the same order and with the same ids as if all
// had been made at once: called once the window is painted, so that they do not hold up the
// first paint.
void finish_main_window();

}  // namespace vl

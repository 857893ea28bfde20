#pragma once
// Starting the window's workers, and the slots through which they report. A worker gets copies
// of what it needs, stores its result in its slot and posts its message; the window takes the
// value out on its own thread.
#include <windows.h>

#include <optional>
#include <string>

#include "app/result_slot.h"
#include "app/update_state.h"
#include "host_link/tray_status.h"
#include "install/job.h"

namespace vl {

// Starts a detached job-runner worker with a copy of the job; returns at once.
void start_job(const Job& job, HWND window);
// The newest job result is taken with take_job_result (install/job_runner_win.h).

ResultSlot<UpdateReport>& update_report_slot();

// Starts the tray pipe listener on a detached worker (manager mode, once).
void start_tray_listener(HWND window);
// Takes the listener's last report: nullopt when nothing is new, else the status or its absence.
std::optional<std::optional<TrayStatus>> take_tray_status();

// Starts the web-panel launch worker with the path (for example "/devices").
void start_panel_launch(const std::string& path);

}  // namespace vl

#pragma once
// The window's workers and the slots through which they report. A worker gets copies of what
// it needs, stores its result in its slot and posts the window's message for it; the window
// takes the value out on its own thread.
#include <windows.h>

#include <string>

#include "host_link/tray_listener_win.h"
#include "install/job_runner_win.h"
#include "update/update_check_win.h"

namespace vl {

// The process's one slot of each kind, shared by the workers and the window; they live until
// the process ends.
JobResultSlot& job_result_slot();
UpdateReportSlot& update_report_slot();
TrayStatusSlot& tray_status_slot();

// Starts a detached job-runner worker with a copy of the job; returns at once. Its result goes
// into job_result_slot(), then MSG_JOB_RESULT is posted to the window.
void start_job(const Job& job, HWND window);

// The update check and download, reporting through update_report_slot() and MSG_UPDATE_REPORT.
void start_update_check(HWND window);
void start_update_download(HWND window, const UpdateRelease& release);

// Starts the tray pipe listener on a detached worker (manager mode, once). Each attempt goes
// into tray_status_slot() and posts MSG_TRAY_STATUS; it ends once posting fails (the window is
// gone).
void start_tray_listener(HWND window);

// Starts the web-panel launch worker with the path (for example "/devices").
void start_panel_launch(const std::string& path);

}  // namespace vl

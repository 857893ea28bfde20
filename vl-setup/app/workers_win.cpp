#include "app/workers_win.h"

#include <thread>

#include "app/window_messages.h"
#include "support/web_panel_win.h"

namespace vl {

namespace {

ResultSlot<JobResult>& job_result_slot() {
    static ResultSlot<JobResult> slot;
    return slot;
}

ResultSlot<std::optional<TrayStatus>>& tray_status_slot() {
    static ResultSlot<std::optional<TrayStatus>> slot;
    return slot;
}

}  // namespace

// TEMPORARY until the job runner lands: every job reports that it could not run.
void start_job(const Job&, HWND window) {
    std::thread([window] {
        JobResult result = blank_job_result();
        result.error = "İşlem başlatılamadı.";
        job_result_slot().store(result);
        PostMessageW(window, MSG_JOB_RESULT, 0, 0);
    }).detach();
}

std::optional<JobResult> take_job_result() { return job_result_slot().take(); }

// TEMPORARY until the tray pipe listener lands.
void start_tray_listener(HWND) {}

std::optional<std::optional<TrayStatus>> take_tray_status() { return tray_status_slot().take(); }

ResultSlot<UpdateReport>& update_report_slot() {
    static ResultSlot<UpdateReport> slot;
    return slot;
}

void start_panel_launch(const std::string& path) { start_panel_launch_worker(path); }

}  // namespace vl

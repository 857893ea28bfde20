#include "app/workers_win.h"

#include <system_error>
#include <thread>

#include "app/window_messages.h"
#include "host_link/tray_listener_win.h"
#include "host_link/tray_status_slot.h"
#include "install/job_runner_win.h"
#include "support/web_panel_win.h"

namespace vl {

void start_job(const Job& job, HWND window) {
    try {
        std::thread([job, window] { run_job(job, window); }).detach();
    } catch (const std::system_error&) {
        // No thread: report it like any failed job so the page does not wait for ever.
        JobResult result = blank_job_result();
        result.error = "İşlem başlatılamadı.";
        store_job_result(std::move(result));
        PostMessageW(window, MSG_JOB_RESULT, 0, 0);
    }
}

void start_tray_listener(HWND window) {
    start_tray_pipe_listener(window);  // nothing to show the owner if it cannot start
}

std::optional<std::optional<TrayStatus>> take_tray_status() { return tray_status_slot().take(); }

ResultSlot<UpdateReport>& update_report_slot() {
    static ResultSlot<UpdateReport> slot;
    return slot;
}

void start_panel_launch(const std::string& path) { start_panel_launch_worker(path); }

}  // namespace vl

#include "app/workers_win.h"

#include <system_error>
#include <thread>

#include "install/web_panel_win.h"
#include "ui/window_messages.h"

namespace vl {

namespace {

// A post fails only when the window is gone; the value then just stays in its slot.
auto poster(HWND window, UINT message) {
    return [window, message] { return PostMessageW(window, message, 0, 0) != FALSE; };
}

}  // namespace

JobResultSlot& job_result_slot() {
    static JobResultSlot slot;
    return slot;
}

UpdateReportSlot& update_report_slot() {
    static UpdateReportSlot slot;
    return slot;
}

TrayStatusSlot& tray_status_slot() {
    static TrayStatusSlot slot;
    return slot;
}

void start_job(const Job& job, HWND window) {
    const auto notify = poster(window, MSG_JOB_RESULT);
    try {
        std::thread([job, notify] { run_job(job, job_result_slot(), notify); }).detach();
    } catch (const std::system_error&) {
        // No thread: report it like any failed job so the page does not wait for ever.
        job_result_slot().store(not_started_result(job));
        notify();
    }
}

void start_update_check(HWND window) {
    start_update_check_worker(update_report_slot(), poster(window, MSG_UPDATE_REPORT));
}

void start_update_download(HWND window, const UpdateRelease& release) {
    start_update_download_worker(update_report_slot(), poster(window, MSG_UPDATE_REPORT), release);
}

void start_tray_listener(HWND window) {
    // Nothing to show the owner if it cannot start.
    (void)start_tray_listener_worker(tray_status_slot(), poster(window, MSG_TRAY_STATUS));
}

void start_panel_launch(const std::string& path) { start_panel_launch_worker(path); }

}  // namespace vl

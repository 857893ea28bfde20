// Update reports, live status from the tray pipe, the show-manager request and the first page.
#include <optional>
#include <string>
#include <utility>

#include "flow/flow_internal.h"
#include "host_link/sessions_caption.h"

namespace vl {

using namespace flow_detail;

namespace {

void start_check(UiState& ui, FlowEffects& effects, bool asked_by_owner) {
    ui.update_state = UpdateState{UpdatePhase::Checking, {}, asked_by_owner};
    refresh_update_button(ui);
    effects.start_update_check();
}

// The box holds the focus while it is open, and a status handled meanwhile reads the focus
// from there: afterwards the focus is where it was (on the same page), and the button still
// gets it back.
void show_check_failure(UiState& ui, FlowEffects& effects, const std::string& why) {
    const Page page = ui.page;
    const std::optional<Control> focus = ui.controls.focus;
    const std::optional<Control> to_return = ui.controls.focus_to_return;
    effects.message_box("Güncelleme denetlenemedi:\n\n" + why, BoxIcon::Warning);
    if (ui.page != page) return;  // a page shown meanwhile placed the focus itself
    ui.controls.focus = focus;
    ui.controls.focus_to_return = to_return;
}

// False when the new installer started and the window is gone.
bool download_finished(UiState& ui, FlowEffects& effects,
                       const update_report::DownloadFinished& report) {
    // The outcome holds either the local path of the downloaded installer or an error text. Only a
    // started installer returns false; a failed download and a failed start both go on to the
    // reset at the end.
    if (!report.outcome) {
        effects.message_box("Güncelleme indirilemedi:\n\n" + report.outcome.error(),
                            BoxIcon::Warning);
    } else if (const Status started = effects.start_downloaded_installer(*report.outcome);
               started) {
        // Destroying the window ends the process, so nothing after this call may touch the state
        // or the effects. The false passes through apply_report to on_update_report, which then
        // skips the button refresh.
        effects.destroy_window();  // the new installer takes over
        return false;
    } else {
        effects.message_box("Güncelleme başlatılamadı: " + started.error().line(),
                            BoxIcon::Warning);
    }
    // The failure text stays empty because a box has just told the owner. The next press therefore
    // starts a new check without a second message, and that check has to find the release again.
    ui.update_state = UpdateState{UpdatePhase::Idle, {}};
    return true;
}

bool apply_report(UiState& ui, FlowEffects& effects, const UpdateReport& report) {
    if (const auto* available = std::get_if<update_report::Available>(&report)) {
        ui.update_state = UpdateState{UpdatePhase::Available, available->release};
    } else if (std::holds_alternative<update_report::UpToDate>(report)) {
        ui.update_state = UpdateState{UpdatePhase::UpToDate, {}};
    } else if (const auto* failed = std::get_if<update_report::CheckFailed>(&report)) {
        // A check the owner asked for answers at once: a press that silently brings the button
        // back would hide why it keeps failing (behind a proxy, a blocked revocation check).
        // The check at start-up stays silent; nothing is kept for a later press.
        if (ui.update_state.asked_by_owner) show_check_failure(ui, effects, failed->text);
        ui.update_state = UpdateState{UpdatePhase::Idle, {}};
    } else {
        return download_finished(ui, effects, std::get<update_report::DownloadFinished>(report));
    }
    return true;
}

}  // namespace

void on_update_report(UiState& ui, FlowEffects& effects, const UpdateReport& report) {
    if (apply_report(ui, effects, report)) refresh_update_button(ui);
}

void start_update_check(UiState& ui, FlowEffects& effects) { start_check(ui, effects, false); }

// Taken by value: a status may list a thousand sessions, and the window moves it in.
void on_tray_status(UiState& ui, std::optional<TrayStatus> status) {
    if (status == ui.latest_tray_status) return;
    ui.latest_tray_status = std::move(status);
    const std::optional<TrayStatus>& latest = ui.latest_tray_status;
    // While an access change is pending, a status that disagrees does not move the switch, since
    // it may describe the time before the change; access_result clears the flag. Otherwise the
    // status wins: with the switch on and a status saying off, the switch goes off and the whole
    // page is built again, because its title, captions and code button depend on it.
    if (latest && !ui.access_change_pending &&
        latest->remote_access_enabled != ui.remote_access_on) {
        ui.remote_access_on = latest->remote_access_enabled;
        if (ui.page == Page::ManagerPage) show_page(ui, Page::ManagerPage);
        return;
    }
    if (ui.page == Page::ManagerPage) {
        set_text(ui, Control::sessions_caption, sessions_caption_text(ui.latest_tray_status));
        set_text(ui, Control::sessions_text,
                 session_status_text(ui.latest_tray_status, ui.local_clock));
    }
}

void on_show_manager(UiState& ui, FlowEffects& effects, std::uintptr_t wparam) {
    const bool change_pin = wparam == 1;
    // While locked or on WorkingPage the page stays as it is. A locked PIN request is remembered
    // for unlock_result, and a plain request leaves an earlier one standing.
    if (ui.manager_unlocked && ui.page != Page::WorkingPage) {
        show_page(ui, change_pin ? Page::ChangePinPage : Page::ManagerPage);
    } else if (change_pin) {
        ui.page_after_unlock = Page::ChangePinPage;
    }
    effects.show_window();
}

void start_flow(UiState& ui, FlowEffects& effects, bool press_main_at_once) {
    if (ui.manager_mode) {
        show_page(ui, Page::UnlockPage);
        // The answer may arrive while the unlock page is still shown; it waits in update_state
        // until manager_view reads it.
        start_update_check(ui, effects);
        return;
    }
    show_page(ui, Page::WelcomePage);
    if (press_main_at_once) on_command(ui, effects, command::main_button);
}

namespace flow_detail {

void refresh_update_button(UiState& ui) {
    if (ui.page != Page::ManagerPage) return;
    set_text(ui, Control::update_button, update_button_caption(ui.update_state));
    set_enabled(ui, Control::update_button, update_button_enabled(ui.update_state));
}

void press_update_button(UiState& ui, FlowEffects& effects) {
    switch (ui.update_state.phase) {
        case UpdatePhase::Checking:
        case UpdatePhase::Downloading:
            return;
        case UpdatePhase::UpToDate:
        case UpdatePhase::Idle:
            start_check(ui, effects, true);
            return;
        case UpdatePhase::Available: {
            const UpdateRelease release = ui.update_state.offered;
            ui.update_state = UpdateState{UpdatePhase::Downloading, {}};
            refresh_update_button(ui);
            effects.start_update_download(release);
            return;
        }
    }
}

}  // namespace flow_detail

}  // namespace vl

// How a job result moves the pages. The first matching rule applies; the result always lands on
// the page shown when it arrives, whatever page started the job.
#include "flow/flow_internal.h"
#include "flow/page_table.h"

namespace vl {

using namespace flow_detail;

namespace {

using C = Control;

void unlock_result(UiState& ui, const JobResult& result) {
    if (result.unlocked) {
        ui.manager_unlocked = true;
        // The PIN that was just accepted moves to verified_pin and pending_pin is left empty.
        // change_pin_view later uses it to fill in the current PIN.
        ui.verified_pin = std::exchange(ui.pending_pin, {});
        // NotReported leaves the switch as it was, rather than being read as off.
        if (result.remote_access != RemoteAccess::NotReported) {
            ui.remote_access_on = result.remote_access == RemoteAccess::On;
        }
        // This is ChangePinPage when on_show_manager was asked for it while the manager was still
        // locked.
        show_page(ui, ui.page_after_unlock);
        return;
    }
    // The page is not built again after a refusal, so the button's caption and enabled state, the
    // PIN box and the focus are each put back here for another try.
    set_text(ui, C::main_button, "Giriş");
    set_enabled(ui, C::main_button, true);
    set_text(ui, C::pin_box_1, "");
    set_text(ui, C::message_line, result.error.value_or("Giriş yapılamadı."));
    ui.controls.focus = C::pin_box_1;
}

void access_result(UiState& ui, FlowEffects& effects, const JobResult& result) {
    // Cleared on success and failure alike; until then on_tray_status ignores a status that
    // disagrees with the switch.
    ui.access_change_pending = false;
    if (result.remote_access == RemoteAccess::NotReported) {
        effects.message_box("Ayar değiştirilemedi:\n\n" + result.error.value_or(""),
                            BoxIcon::Warning);
    } else {
        ui.remote_access_on = result.remote_access == RemoteAccess::On;
        ui.notice = ui.remote_access_on
                        ? "✓ Bağlanılma açıldı: bu bilgisayara tekrar bağlanılabilir (PIN ile)."
                        : "✓ Bağlanılma kapatıldı: siz açana kadar kimse bağlanamaz.";
    }
    // Built again after a failure too, so that the access button's caption follows
    // remote_access_on, which a failure leaves unchanged. On another page nothing is redrawn.
    if (ui.page == Page::ManagerPage) show_page(ui, Page::ManagerPage);
}

void change_pin_result(UiState& ui, const JobResult& result) {
    if (result.pin_changed) {
        ui.notice = "✓ PIN değiştirildi. Bundan sonra bağlanırken yeni PIN sorulur.";
        ui.manager_unlocked = true;
        ui.verified_pin = std::exchange(ui.pending_pin, {});
        show_page(ui, Page::ManagerPage);
        return;
    }
    // A refusal keeps the typed PINs in their boxes; only the button and the message change.
    set_text(ui, C::main_button, "Değiştir");
    set_enabled(ui, C::main_button, true);
    set_text(ui, C::message_line, result.error.value_or("PIN değiştirilemedi."));
}

void failed_code_request(UiState& ui, FlowEffects& effects, const JobResult& result) {
    effects.message_box(result.error.value_or("Bağlantı kodu alınamadı."), BoxIcon::Warning);
    // In manager mode the request can come from the manager page or the result page, and the
    // button has a different caption on each.
    set_text(ui, C::code_button,
             ui.page == Page::ManagerPage ? page_text::code_caption_manager
                                          : page_text::code_caption_result);
}

void installation_result(UiState& ui, FlowEffects& effects, const JobResult& result) {
    // An error alone does not make a failure. With an error and a pairing code the result page
    // opens and shows the error in its message line; with an error and neither a code nor a kept
    // setup the installation has failed. The dereference below relies on this, since a failure
    // always has an error.
    const bool success = !result.error || result.pairing_code || result.kept_setup;
    if (success) {
        ui.last_result = result;
        show_page(ui, Page::ResultPage);
        return;
    }
    effects.message_box("Kurulum tamamlanamadı:\n\n" + *result.error, BoxIcon::Warning);
    set_enabled(ui, C::main_button, true);
    // Setup may have written the secrets before a later step failed: probe both again.
    ui.installed = effects.service_registered();
    ui.secrets_present = effects.secrets_present();
    // With both present the owner returns to the update form; otherwise to the PIN page, whose
    // boxes keep what was typed.
    show_page(ui, ui.installed && ui.secrets_present ? Page::WelcomePage : Page::ChoosePinPage);
}

// A removal that failed kept everything the owner needs to try again (or changed nothing:
// not started, or another job held the machine): after its box the owner is back where the
// removal can be tried again, never on the page that says it is done.
void removal_result(UiState& ui, FlowEffects& effects, const JobResult& result) {
    if (result.error) {
        effects.message_box(*result.error, BoxIcon::Warning);
        set_enabled(ui, C::main_button, true);
        show_page(ui, Page::WelcomePage);
        return;
    }
    ui.last_result = result;
    show_page(ui, Page::RemovedPage);
}

// What the owner must still hear of a job that ended after the window was hidden: its failure,
// or a removal that left the service running.
std::optional<std::string> unseen_result_text(const UiState& ui, const JobResult& result) {
    if (ui.uninstall_requested) {
        if (result.error) return *result.error;
        if (result.removed_service_runs) return std::string(page_text::removed_service_runs_line);
        return std::nullopt;
    }
    const bool success = !result.error || result.pairing_code || result.kept_setup;
    if (!success) return "Kurulum tamamlanamadı:\n\n" + *result.error;
    return std::nullopt;
}

}  // namespace

void on_job_result(UiState& ui, FlowEffects& effects, const JobResult& result) {
    if (ui.close_after_job) {
        if (const auto text = unseen_result_text(ui, result)) effects.standalone_message_box(*text);
        effects.destroy_window();
        return;
    }
    if (ui.page == Page::UnlockPage) {
        unlock_result(ui, result);
    } else if (result.access_result) {
        access_result(ui, effects, result);
    } else if (ui.page == Page::ChangePinPage) {
        change_pin_result(ui, result);
    } else if (ui.manager_mode && !result.pairing_code) {
        failed_code_request(ui, effects, result);
    } else if (!ui.uninstall_requested) {
        installation_result(ui, effects, result);
    } else {
        removal_result(ui, effects, result);
    }
}

}  // namespace vl

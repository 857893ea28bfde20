#include <algorithm>
#include <array>

#include "build_settings.h"
#include "flow/flow_internal.h"
#include "flow/page_table.h"
#include "support/pin_rules.h"

namespace vl {

using namespace flow_detail;

namespace {

using C = Control;

constexpr const char* switch_off_question =
    "Bu bilgisayara bağlanılması kapatılsın mı?\n\nAçık bir uzak bağlantı varsa hemen kesilir. "
    "Siz tekrar açana kadar kimse bağlanamaz; web panelinden de açılamaz.";

// A refusal goes to message_line and nothing else changes: the boxes keep their text.
bool refused(UiState& ui, const PinCheck& check) {
    if (!check) return false;
    set_text(ui, C::message_line, *check);
    return true;
}

// The page's main button is waiting for its job: caption, disabled, message cleared.
void wait_on_main_button(UiState& ui, const char* caption) {
    set_text(ui, C::message_line, "");
    set_text(ui, C::main_button, caption);
    set_enabled(ui, C::main_button, false);
}

void welcome_main(UiState& ui, FlowEffects& effects) {
    switch (welcome_form(ui)) {
        case WelcomeForm::Removal:
            show_page(ui, Page::WorkingPage);
            effects.start_job(job::Uninstall{});
            return;
        case WelcomeForm::Update:
            show_page(ui, Page::WorkingPage);
            effects.start_job(job::Install{std::nullopt});
            return;
        case WelcomeForm::FirstInstallation:
            show_page(ui, Page::ChoosePinPage);
            return;
    }
}

void choose_pin_main(UiState& ui, FlowEffects& effects) {
    const std::string pin = text_of(ui, C::pin_box_1);
    if (refused(ui, validate_new_pin(pin, text_of(ui, C::pin_box_2)))) return;
    show_page(ui, Page::WorkingPage);
    effects.start_job(job::Install{pin});
}

void change_pin_main(UiState& ui, FlowEffects& effects) {
    const std::string current = text_of(ui, C::pin_box_3);
    const std::string new_pin = text_of(ui, C::pin_box_1);
    if (refused(ui, validate_pin_change(current, new_pin, text_of(ui, C::pin_box_2)))) return;
    wait_on_main_button(ui, "Değiştiriliyor…");
    ui.pending_pin = new_pin;
    effects.start_job(job::ChangePin{current, new_pin});
}

void unlock_main(UiState& ui, FlowEffects& effects) {
    const std::string pin = text_of(ui, C::pin_box_1);
    if (refused(ui, validate_unlock_pin(pin))) return;
    wait_on_main_button(ui, "Bekleyin…");
    ui.pending_pin = pin;
    effects.start_job(job::Unlock{pin});
}

void main_button_action(UiState& ui, FlowEffects& effects) {
    switch (ui.page) {
        case Page::WelcomePage:
            welcome_main(ui, effects);
            return;
        case Page::ChoosePinPage:
            choose_pin_main(ui, effects);
            return;
        case Page::WorkingPage:
            return;
        case Page::ChangePinPage:
            change_pin_main(ui, effects);
            return;
        case Page::UnlockPage:
            unlock_main(ui, effects);
            return;
        case Page::ResultPage:
        case Page::RemovedPage:
        case Page::ManagerPage:
            close_request(ui, effects);
            return;
    }
}

void second_button_action(UiState& ui, FlowEffects& effects) {
    if (ui.page == Page::ChoosePinPage) {
        show_page(ui, Page::WelcomePage);
    } else if (ui.manager_mode && (ui.page == Page::ResultPage || ui.page == Page::ChangePinPage)) {
        ui.notice.clear();
        show_page(ui, ui.manager_unlocked ? Page::ManagerPage : Page::UnlockPage);
    } else {
        close_request(ui, effects);
    }
}

void copy_code(UiState& ui, FlowEffects& effects) {
    if (!ui.last_result || !ui.last_result->pairing_code) return;
    const bool copied =
        effects.copy_text_to_clipboard(clipboard_text(*ui.last_result->pairing_code));
    set_text(ui, C::copy_button, copied ? "Kopyalandı ✓" : "Kopyalanamadı");
}

void request_new_code(UiState& ui, FlowEffects& effects) {
    set_text(ui, C::code_button, "Alınıyor…");  // stays enabled
    effects.start_job(job::NewPairingCode{});
}

void switch_access(UiState& ui, FlowEffects& effects) {
    if (ui.remote_access_on) {
        if (!effects.ask_yes_no(switch_off_question)) return;
        // The question's box held the focus meanwhile, and a status that came while it was
        // open read the focus from there: the button pressed is the one to get it back.
        ui.controls.focus = C::access_button;
        set_text(ui, C::access_button, "Kapatılıyor…");
    } else {
        set_text(ui, C::access_button, "Açılıyor…");
    }
    set_enabled(ui, C::access_button, false);
    ui.access_change_pending = true;
    ui.notice.clear();
    effects.start_job(job::SetAccess{ui.verified_pin, !ui.remote_access_on});
}

void click(UiState& ui, FlowEffects& effects, Control button) {
    switch (button) {
        case C::main_button:
            main_button_action(ui, effects);
            return;
        case C::second_button:
            second_button_action(ui, effects);
            return;
        case C::copy_button:
            copy_code(ui, effects);
            return;
        case C::code_button:
            request_new_code(ui, effects);
            return;
        case C::panel_button:
            effects.open_web_origin();
            return;
        case C::change_pin_button:
            show_page(ui, Page::ChangePinPage);
            return;
        case C::elsewhere_button:
            effects.start_panel_launch(std::string(build::panel_path));
            return;
        case C::update_button:
            press_update_button(ui, effects);
            return;
        case C::access_button:
            switch_access(ui, effects);
            return;
        default:
            return;  // PIN boxes also report by id (their notifications); not clicks
    }
}

// Enter clicks a focused button other than main_button; anywhere else it is the page's main action.
constexpr std::array enter_clicks_focused = {
    C::copy_button,       C::code_button,   C::panel_button,     C::second_button,
    C::change_pin_button, C::update_button, C::elsewhere_button, C::access_button};

void enter_key(UiState& ui, FlowEffects& effects) {
    const auto focus = ui.controls.focus;
    if (focus && std::ranges::find(enter_clicks_focused, *focus) != enter_clicks_focused.end()) {
        click(ui, effects, *focus);
        return;
    }
    // While main_button waits for its job (unlock, change PIN) a second Enter would start a
    // second job whose result lands on the next page as a bogus failure.
    if (!ui.controls[C::main_button].enabled) return;
    main_button_action(ui, effects);
}

}  // namespace

void on_command(UiState& ui, FlowEffects& effects, int id) {
    if (id == command::enter) {
        enter_key(ui, effects);
        return;
    }
    if (id == command::escape) return;  // Escape never closes the window
    const auto control = control_for_command(id);
    if (!control || !takes_focus(*control)) return;
    const ControlModel& model = ui.controls[*control];
    if (!model.shown || !model.enabled) return;
    click(ui, effects, *control);
}

void on_close_box(UiState& ui, FlowEffects& effects) {
    if (ui.page == Page::WorkingPage) {
        // The job goes on to its end, unseen; ending the program now would cut a host program
        // off half-way through its work.
        effects.hide_window();
        ui.close_after_job = true;
        return;
    }
    close_request(ui, effects);
}

namespace flow_detail {

void close_request(UiState& ui, FlowEffects& effects) {
    if (ui.manager_mode && ui.manager_unlocked && ui.page != Page::WorkingPage) {
        effects.hide_window();
        ui.notice.clear();
        // Closed, the window awaits no answer: a failure of the check under way stays silent
        // rather than popping up over other programs.
        ui.update_state.asked_by_owner = false;
        show_page(ui, Page::ManagerPage);  // the next showing starts there
        return;
    }
    effects.destroy_window();
}

}  // namespace flow_detail

}  // namespace vl

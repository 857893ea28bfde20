#include "app/window_effects_win.h"

#include <utility>

#include "app/probes_win.h"
#include "app/window_services_win.h"
#include "app/workers_win.h"
#include "install/service_control_win.h"
#include "support/text_win.h"
#include "support/utf.h"

namespace vl {

namespace {

constexpr const wchar_t* box_caption = L"Velmoranth";

// A text that is not valid UTF-8 is shown empty rather than garbled.
std::wstring box_text(const std::string& text) {
    return is_valid_utf8(text) ? widen(text) : std::wstring();
}

}  // namespace

void WindowEffects::start_job(const Job& job) { vl::start_job(job, window_); }

void WindowEffects::message_box(const std::string& text, BoxIcon icon) {
    // Any icon other than Question gets the warning sign.
    const UINT icon_flag = icon == BoxIcon::Question ? MB_ICONQUESTION : MB_ICONWARNING;
    // The box blocks this call but runs its own message loop, so posted results can reach the
    // window before it returns.
    MessageBoxW(window_, box_text(text).c_str(), box_caption, MB_OK | icon_flag);
}

void WindowEffects::standalone_message_box(const std::string& text) {
    // The hidden main window cannot own it: a box it owned would stay hidden with it.
    MessageBoxW(nullptr, box_text(text).c_str(), box_caption,
                MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

bool WindowEffects::ask_yes_no(const std::string& text) {
    // No is the default button, so a hasty Enter declines; a box that fails to open returns 0 and
    // counts as No too.
    return MessageBoxW(window_, box_text(text).c_str(), box_caption,
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

bool WindowEffects::copy_text_to_clipboard(const std::string& text) {
    return vl::copy_text_to_clipboard(window_, text);
}

void WindowEffects::open_web_origin() { vl::open_web_origin(); }

void WindowEffects::start_panel_launch(const std::string& path) { vl::start_panel_launch(path); }

void WindowEffects::start_update_check() {
    if (holding_update_check_) {
        // A flag, not a count: three requests while held still start one check.
        update_check_waiting_ = true;
        return;
    }
    vl::start_update_check(window_);
}

void WindowEffects::hold_update_check() { holding_update_check_ = true; }

void WindowEffects::release_update_check() {
    holding_update_check_ = false;
    // The exchange clears the waiting flag as it reads it, so a second release starts nothing.
    if (std::exchange(update_check_waiting_, false)) vl::start_update_check(window_);
}

void WindowEffects::start_update_download(const UpdateRelease& release) {
    vl::start_update_download(window_, release);
}

Status WindowEffects::start_downloaded_installer(const std::string& path) {
    return vl::start_downloaded_installer(path);
}

bool WindowEffects::service_registered() { return vl::service_registered(); }

bool WindowEffects::secrets_present() { return secrets_file_present(); }

void WindowEffects::hide_window() { ShowWindow(window_, SW_HIDE); }

void WindowEffects::show_window() {
    ShowWindow(window_, SW_SHOW);
    // SW_SHOW leaves a minimised window minimised, hence the restore.
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    SetForegroundWindow(window_);
}

void WindowEffects::destroy_window() { DestroyWindow(window_); }

}  // namespace vl

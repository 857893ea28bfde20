#include "ui/apply_model_win.h"

#include <string>

#include "flow/flow.h"
#include "support/pin_text.h"
#include "support/text_win.h"
#include "ui/accessible_names_win.h"

namespace vl {

namespace {

constexpr Control pin_boxes[] = {Control::pin_box_1, Control::pin_box_2, Control::pin_box_3};

std::u16string window_text(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int n = GetWindowTextW(control, text.data(), length + 1);
    return std::u16string(text.begin(), text.begin() + (n > 0 ? n : 0));
}

void place(HWND control, const DipRect& r, float scale) {
    MoveWindow(control, dip(static_cast<float>(r.x), scale), dip(static_cast<float>(r.y), scale),
               dip(static_cast<float>(r.width), scale), dip(static_cast<float>(r.height), scale),
               TRUE);
}

void apply_control(HWND control, const ControlModel& wanted, ControlModel& shown, float scale) {
    if (wanted.text != shown.text) SetWindowTextW(control, widen(wanted.text).c_str());
    if (wanted.place != shown.place) place(control, wanted.place, scale);
    if (wanted.enabled != shown.enabled) EnableWindow(control, wanted.enabled ? TRUE : FALSE);
    if (wanted.shown != shown.shown) ShowWindow(control, wanted.shown ? SW_SHOWNA : SW_HIDE);
    shown = wanted;
}

}  // namespace

AppliedModel model_at_creation(const UiState& ui) {
    AppliedModel applied;
    applied.controls = ControlsModel{};
    applied.page = ui.page;
    applied.manager_mode = ui.manager_mode;
    applied.remote_access_on = ui.remote_access_on;
    return applied;
}

std::optional<Control> focused_control(const WindowParts& parts) {
    const HWND focus = GetFocus();
    if (focus == nullptr) return std::nullopt;
    for (const ControlSpec& spec : control_specs) {
        if (parts.control(spec.control) == focus) return spec.control;
    }
    return std::nullopt;
}

namespace {

// What a screen reader is told, after the controls show their new texts: the window's and the
// PIN boxes' names (each announced when it changes), and an error line that has just appeared.
void apply_accessibility(const WindowParts& parts, const ControlsModel& wanted,
                         const std::string& line_before) {
    set_accessible_name(parts.window, wanted.window_name);
    for (Control pin : pin_boxes) {
        if (parts.control(pin) != nullptr) {
            set_accessible_name(parts.control(pin), wanted[pin].accessible_name);
        }
    }
    const ControlModel& line = wanted[Control::message_line];
    if (line.shown && !line.text.empty() && line.text != line_before) {
        announce_text(parts.control(Control::message_line));
    }
}

}  // namespace

void read_real_controls(const WindowParts& parts, UiState& ui, AppliedModel& applied) {
    take_real_focus(ui.controls, focused_control(parts));
    applied.controls.focus = ui.controls.focus;
    for (Control pin : pin_boxes) {
        const std::string text = pin_box_text(window_text(parts.control(pin)));
        ui.controls[pin].text = text;
        applied.controls[pin].text = text;
    }
}

void apply_model(const WindowParts& parts, const UiState& ui, AppliedModel& applied) {
    const HWND window = parts.window;
    const bool changed = ui.page != applied.page || ui.manager_mode != applied.manager_mode ||
                         ui.remote_access_on != applied.remote_access_on ||
                         ui.controls.items != applied.controls.items ||
                         ui.controls.framed_areas != applied.controls.framed_areas;
    // Suspending redraw on a hidden window would mark it visible again.
    const bool suspend = changed && IsWindowVisible(window) != FALSE;
    if (suspend) SendMessageW(window, WM_SETREDRAW, FALSE, 0);

    const std::string line_before = applied.controls[Control::message_line].text;
    for (const ControlSpec& spec : control_specs) {
        const Control c = spec.control;
        apply_control(parts.control(c), ui.controls[c], applied.controls[c], parts.scale);
    }
    applied.controls.framed_areas = ui.controls.framed_areas;
    applied.page = ui.page;
    applied.manager_mode = ui.manager_mode;
    applied.remote_access_on = ui.remote_access_on;

    if (ui.controls.focus && ui.controls.focus != focused_control(parts)) {
        SetFocus(parts.control(*ui.controls.focus));
    }
    applied.controls.focus = ui.controls.focus;

    if (suspend) {
        SendMessageW(window, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    apply_accessibility(parts, ui.controls, line_before);
}

}  // namespace vl

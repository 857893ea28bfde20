#include "ui/apply_model_win.h"

#include <string>

#include "flow/flow.h"
#include "support/pin_text.h"
#include "support/text_win.h"
#include "ui/accessible_names_win.h"
#include "ui/window_paint_win.h"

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

bool is_visible(HWND control) { return (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0; }

void set_shown_unpainted(HWND control, bool show) {
    constexpr UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
    SetWindowPos(control, nullptr, 0, 0, 0, 0, keep | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    // As hiding with ShowWindow does: the focus does not stay in a hidden control.
    if (!show && GetFocus() == control) SetFocus(GetParent(control));
}

void place_unpainted(HWND control, const DipRect& r, float scale) {
    SetWindowPos(control, nullptr, dip(static_cast<float>(r.x), scale),
                 dip(static_cast<float>(r.y), scale), dip(static_cast<float>(r.width), scale),
                 dip(static_cast<float>(r.height), scale),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// The same changes with nothing painted, for a caller that repaints the window and every
// control once afterwards: one paint in place of one per change. A control is hidden before
// and shown after its other changes; while it shows, its drawing is held over them, as
// statics and buttons paint at once when their text or state changes.
void apply_control_unpainted(HWND control, const ControlModel& wanted, ControlModel& shown,
                             float scale) {
    if (!wanted.shown && is_visible(control)) set_shown_unpainted(control, false);
    const bool changes =
        wanted.text != shown.text || wanted.place != shown.place || wanted.enabled != shown.enabled;
    const bool hold = changes && is_visible(control);
    if (hold) SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    if (wanted.text != shown.text) SetWindowTextW(control, widen(wanted.text).c_str());
    if (wanted.place != shown.place) place_unpainted(control, wanted.place, scale);
    if (wanted.enabled != shown.enabled) EnableWindow(control, wanted.enabled ? TRUE : FALSE);
    if (hold) SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    if (wanted.shown && !is_visible(control)) set_shown_unpainted(control, true);
    shown = wanted;
}

// True when the sessions text is all that differs from what the controls show.
bool only_sessions_text_differs(const UiState& ui, const AppliedModel& applied) {
    if (ui.page != applied.page || ui.manager_mode != applied.manager_mode ||
        ui.remote_access_on != applied.remote_access_on ||
        ui.controls.framed_areas != applied.controls.framed_areas ||
        ui.controls.focus != applied.controls.focus)
        return false;
    for (const ControlSpec& spec : control_specs) {
        const ControlModel& wanted = ui.controls[spec.control];
        const ControlModel& shown = applied.controls[spec.control];
        if (spec.control != Control::sessions_text) {
            if (wanted != shown) return false;
        } else if (wanted.text == shown.text || wanted.shown != shown.shown ||
                   wanted.enabled != shown.enabled || wanted.place != shown.place) {
            return false;
        }
    }
    return true;
}

// A live status changes the sessions text alone: that control and its frame are repainted,
// not the whole window (the text is long with many sessions, the window's repaint costly).
void apply_sessions_text(const WindowParts& parts, const UiState& ui, AppliedModel& applied) {
    const HWND control = parts.control(Control::sessions_text);
    SendMessageW(control, WM_SETREDRAW, FALSE, 0);  // painted once, below, with its frame
    apply_control(control, ui.controls[Control::sessions_text],
                  applied.controls[Control::sessions_text], parts.scale);
    SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    for (const FramedArea& frame : ui.controls.framed_areas) {
        if (frame.control == Control::sessions_text) invalidate_frames(parts, {&frame, 1});
    }
    RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    // Paints what is pending now: the frame, then the control over it.
    RedrawWindow(parts.window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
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
        if (parts.control(pin) == nullptr) continue;  // not made yet: holds nothing
        const std::string text = pin_box_text(window_text(parts.control(pin)));
        ui.controls[pin].text = text;
        applied.controls[pin].text = text;
    }
}

void apply_model(const WindowParts& parts, const UiState& ui, AppliedModel& applied) {
    const HWND window = parts.window;
    if (IsWindowVisible(window) != FALSE && only_sessions_text_differs(ui, applied)) {
        const std::string line_before = applied.controls[Control::message_line].text;
        apply_sessions_text(parts, ui, applied);
        apply_accessibility(parts, ui.controls, line_before);
        return;
    }
    const bool changed = ui.page != applied.page || ui.manager_mode != applied.manager_mode ||
                         ui.remote_access_on != applied.remote_access_on ||
                         ui.controls.items != applied.controls.items ||
                         ui.controls.framed_areas != applied.controls.framed_areas;
    // A visible window is repainted once, below, after every change; a hidden one paints
    // when it is shown.
    const bool repaint = changed && IsWindowVisible(window) != FALSE;

    const std::string line_before = applied.controls[Control::message_line].text;
    for (const ControlSpec& spec : control_specs) {
        const Control c = spec.control;
        // One not made yet keeps its initial state in applied until it is made.
        if (parts.control(c) == nullptr) continue;
        apply_control_unpainted(parts.control(c), ui.controls[c], applied.controls[c], parts.scale);
    }
    applied.controls.framed_areas = ui.controls.framed_areas;
    applied.page = ui.page;
    applied.manager_mode = ui.manager_mode;
    applied.remote_access_on = ui.remote_access_on;

    if (ui.controls.focus && ui.controls.focus != focused_control(parts)) {
        SetFocus(parts.control(*ui.controls.focus));
    }
    applied.controls.focus = ui.controls.focus;

    if (repaint) {
        RedrawWindow(window, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    apply_accessibility(parts, ui.controls, line_before);
}

void apply_model_to_new_controls(const WindowParts& parts, const UiState& ui, AppliedModel& applied,
                                 const ControlSet& made) {
    for (const ControlSpec& spec : control_specs) {
        const Control c = spec.control;
        if (!made[index_of(c)] || parts.control(c) == nullptr) continue;
        apply_control(parts.control(c), ui.controls[c], applied.controls[c], parts.scale);
    }
    // The names of PIN boxes just made; the error line is as it was (nothing to announce).
    apply_accessibility(parts, ui.controls, ui.controls[Control::message_line].text);
}

}  // namespace vl

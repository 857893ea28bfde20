/*
 * Applies a page's view to the controls model and tracks the keyboard focus while controls are
 * hidden, shown, disabled and enabled. show_page clears the old page, shows and fills the new
 * page's controls, and settles the focus last. The setters further down are part of that: focus
 * names the control that has it now, focus_to_return the one waiting to get it back. Disabling the
 * focused control leaves it waiting, while hiding it only drops the focus, so place_focus has to
 * find a new owner.
 */
#include <algorithm>

#include "flow/flow_internal.h"
#include "flow/page_table.h"

namespace vl {

using namespace flow_detail;

namespace {

bool can_take_focus(const UiState& ui, Control control) {
    return ui.controls[control].shown && ui.controls[control].enabled;
}

// The page table's focus. Where it says "unchanged", a control still shown keeps it and one
// the switch hid hands it to the page's main button; a control that cannot take it yet gets it
// once it is enabled again.
void place_focus(UiState& ui, const PageView& view, std::optional<Control> before) {
    ControlsModel& controls = ui.controls;
    if (view.focus) {
        controls.focus = view.focus;
        controls.focus_to_return.reset();
        return;
    }
    // A control that got the focus back during the switch keeps it.
    if (controls.focus || !before) return;
    // If a focused PIN box is hidden by the switch, the target is main_button. Should the page
    // start with that button disabled, it waits in focus_to_return until set_enabled turns it on.
    const Control target = controls[*before].shown ? *before : Control::main_button;
    if (can_take_focus(ui, target)) {
        controls.focus = target;
        controls.focus_to_return.reset();
    } else {
        controls.focus_to_return = target;
    }
}

}  // namespace

void show_page(UiState& ui, Page page) {
    const PageView view = page_view(ui, page);
    ControlsModel& controls = ui.controls;
    // Has to be read before the reset below, because hiding the focused control clears
    // controls.focus.
    const std::optional<Control> focus_before = controls.focus;

    controls.framed_areas.clear();
    ui.page = page;
    for (const ControlSpec& spec : control_specs) {
        // main_button stays shown through the switch, so place_focus can fall back on it.
        if (spec.control != Control::main_button) set_shown(ui, spec.control, false);
        controls[spec.control].accessible_name.clear();
    }
    set_text(ui, Control::message_line, "");

    set_text(ui, Control::page_title, view.title);
    controls.window_name = window_accessible_name(view.title);
    for (Control c : view.shown) {
        if (const auto place = placement_of(view.layout, c)) controls[c].place = *place;
        set_shown(ui, c, true);
        // An earlier page may have left this control disabled. Enabling it can also hand it the
        // focus, if it was waiting for it.
        set_enabled(ui, c, true);
    }
    for (const ControlText& t : view.texts) set_text(ui, t.control, t.text);
    // Comes after the loop that enables the shown controls, which would otherwise undo it.
    for (Control c : view.disabled) set_enabled(ui, c, false);
    for (const PinLabel& l : view.pin_labels) {
        // Copies the label's text, so the texts of this page must already be set; earlier, the box
        // would take the name from the page before.
        controls[l.pin_box].accessible_name = text_of(ui, l.label);
    }
    const auto frames = framed_areas(view.layout);
    controls.framed_areas.assign(frames.begin(), frames.end());

    set_text(ui, Control::main_button, view.main_caption);
    set_enabled(ui, Control::main_button, view.main_enabled);
    if (view.second_caption) {
        set_text(ui, Control::second_button, *view.second_caption);
        set_shown(ui, Control::second_button, true);
        set_enabled(ui, Control::second_button, true);
    }
    place_focus(ui, view, focus_before);
}

void take_real_focus(ControlsModel& controls, std::optional<Control> focus) {
    controls.focus = focus;
    // A control the owner (or the system) moved the focus to keeps it.
    if (focus) controls.focus_to_return.reset();
}

namespace flow_detail {

void set_enabled(UiState& ui, Control control, bool enabled) {
    ControlsModel& controls = ui.controls;
    controls[control].enabled = enabled;
    if (!enabled && controls.focus == control) {
        controls.focus.reset();
        controls.focus_to_return = control;
    }
    if (enabled) return_focus(ui);
}

void set_shown(UiState& ui, Control control, bool shown) {
    ui.controls[control].shown = shown;
    if (!shown && ui.controls.focus == control) ui.controls.focus.reset();
    if (shown) return_focus(ui);
}

void return_focus(UiState& ui) {
    ControlsModel& controls = ui.controls;
    const std::optional<Control> back = controls.focus_to_return;
    // A focus taken meanwhile wins; the waiting control is not forgotten here, only passed over.
    if (!back || controls.focus) return;
    if (!can_take_focus(ui, *back)) return;
    controls.focus = back;
    controls.focus_to_return.reset();
}

void set_text(UiState& ui, Control control, std::string text) {
    ui.controls[control].text = std::move(text);
}

const std::string& text_of(const UiState& ui, Control control) { return ui.controls[control].text; }

}  // namespace flow_detail

}  // namespace vl

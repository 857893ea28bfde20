#include <algorithm>

#include "flow/flow_internal.h"
#include "flow/page_table.h"

namespace vl {

using namespace flow_detail;

void show_page(UiState& ui, Page page) {
    const PageView view = page_view(ui, page);
    ControlsModel& controls = ui.controls;

    controls.framed_areas.clear();
    ui.page = page;
    for (const ControlSpec& spec : control_specs) {
        if (spec.control != Control::main_button) set_shown(ui, spec.control, false);
    }
    set_text(ui, Control::message_line, "");

    set_text(ui, Control::page_title, view.title);
    for (Control c : view.shown) {
        if (const auto place = placement_of(view.layout, c)) controls[c].place = *place;
        set_shown(ui, c, true);
        set_enabled(ui, c, true);
    }
    for (const ControlText& t : view.texts) set_text(ui, t.control, t.text);
    for (Control c : view.disabled) set_enabled(ui, c, false);
    const auto frames = framed_areas(view.layout);
    controls.framed_areas.assign(frames.begin(), frames.end());

    set_text(ui, Control::main_button, view.main_caption);
    set_enabled(ui, Control::main_button, view.main_enabled);
    if (view.second_caption) {
        set_text(ui, Control::second_button, *view.second_caption);
        set_shown(ui, Control::second_button, true);
        set_enabled(ui, Control::second_button, true);
    }
    if (view.focus) controls.focus = view.focus;
}

namespace flow_detail {

void set_enabled(UiState& ui, Control control, bool enabled) {
    ui.controls[control].enabled = enabled;
    if (!enabled && ui.controls.focus == control) ui.controls.focus.reset();
}

void set_shown(UiState& ui, Control control, bool shown) {
    ui.controls[control].shown = shown;
    if (!shown && ui.controls.focus == control) ui.controls.focus.reset();
}

void set_text(UiState& ui, Control control, std::string text) {
    ui.controls[control].text = std::move(text);
}

const std::string& text_of(const UiState& ui, Control control) { return ui.controls[control].text; }

}  // namespace flow_detail

}  // namespace vl

#pragma once
// Carries the flow's control model over to the real controls, and the real focus and PIN box
// texts back into the model before an event.
#include <array>

#include "flow/ui_state.h"
#include "ui/window_parts_win.h"

namespace vl {

// What the real controls show now: the model as last applied, plus the page look that decides
// the painted button styles.
struct AppliedModel {
    ControlsModel controls;
    Page page = Page::WelcomePage;
    bool manager_mode = false;
    bool remote_access_on = true;
};

// The window's starting state: the initial texts, only main_button shown.
AppliedModel model_at_creation(const UiState& ui);

// The control holding the keyboard focus, if it is one of ours.
std::optional<Control> focused_control(const WindowParts& parts);

// Copies the real focus and the PIN boxes' texts into the model (and into applied, since the
// real controls already show them).
void read_real_controls(const WindowParts& parts, UiState& ui, AppliedModel& applied);

// Applies what differs from applied: text, place, enabled, shown, then the focus. When the
// window is visible, redraw is suspended meanwhile and the window is redrawn once at the end.
// Controls not made yet are left out, and keep their initial state in applied.
void apply_model(const WindowParts& parts, const UiState& ui, AppliedModel& applied);

// Which controls, by index_of.
using ControlSet = std::array<bool, control_count>;

// Applies the model to controls just made, one by one and without a repaint of the window:
// they are the ones the page does not show (one it shows paints itself as it appears).
void apply_model_to_new_controls(const WindowParts& parts, const UiState& ui, AppliedModel& applied,
                                 const ControlSet& made);

}  // namespace vl

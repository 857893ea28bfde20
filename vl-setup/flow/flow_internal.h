#pragma once
// Small steps shared by the flow's files.
#include "flow/flow.h"

namespace vl::flow_detail {

// Disabling or hiding the focused control leaves no control focused, as the system does. A
// control disabled while focused gets the focus back when it is enabled again (return_focus).
void set_enabled(UiState& ui, Control control, bool enabled);
void set_shown(UiState& ui, Control control, bool shown);
// Gives the focus back to focus_to_return when no control has it and that one can take it.
void return_focus(UiState& ui);
void set_text(UiState& ui, Control control, std::string text);
const std::string& text_of(const UiState& ui, Control control);

// The close request of second_button, of main_button on pages 3 to 5 and of the close box.
void close_request(UiState& ui, FlowEffects& effects);
// The update button's caption and enabled state from update_state, when ManagerPage is shown.
void refresh_update_button(UiState& ui);
void press_update_button(UiState& ui, FlowEffects& effects);

}  // namespace vl::flow_detail

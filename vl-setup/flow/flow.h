#pragma once
// The page flow: every event the window delivers, applied to UiState. Pages change only through
// show_page; anything outside the state goes through FlowEffects.
#include <cstdint>
#include <optional>

#include "flow/flow_effects.h"
#include "flow/ui_state.h"
#include "flow/update_state.h"
#include "host_link/tray_status.h"
#include "install/job.h"

namespace vl {

// The only page switch: hides every control but main_button, clears message_line and the framed
// areas, then fills, places, shows and enables the page's controls and sets the focus.
void show_page(UiState& ui, Page page);

// The real focus, read before an event: a control that has it clears focus_to_return.
void take_real_focus(ControlsModel& controls, std::optional<Control> focus);

// The first page: UnlockPage and the first update check in manager mode, else WelcomePage
// (pressing its main button at once when asked to update at once). The window starts the tray
// listener and clears the update folder itself.
void start_flow(UiState& ui, FlowEffects& effects, bool press_main_at_once);

// A click by command id, or a key: 1 is Enter, 2 is Escape. Clicks on hidden or disabled
// controls and unknown ids do nothing.
void on_command(UiState& ui, FlowEffects& effects, int id);
// The window's close box or Alt+F4. On WorkingPage it hides the window, which goes once the
// job is done.
void on_close_box(UiState& ui, FlowEffects& effects);

void on_job_result(UiState& ui, FlowEffects& effects, const JobResult& result);
void on_update_report(UiState& ui, FlowEffects& effects, const UpdateReport& report);
// A live status from the tray pipe; nullopt when the service could not be reached.
void on_tray_status(UiState& ui, std::optional<TrayStatus> status);
// MSG_SHOW_MANAGER from a second start; wParam 1 asks for the change-PIN page.
void on_show_manager(UiState& ui, FlowEffects& effects, std::uintptr_t wparam);

// The update button's press and the start of a check (shared with start-up).
void start_update_check(UiState& ui, FlowEffects& effects);

}  // namespace vl

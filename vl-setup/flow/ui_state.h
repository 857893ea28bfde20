#pragma once
// The window's one state record, used on the window thread only. The controls are a model:
// the flow changes it, the window applies it to the real controls.
//
// How the window drives the flow (app/flow.h):
//   1. Copy the real focus into the model (take_real_focus, flow.h) and the PIN boxes' texts
//      (read with pin_box_text, support/pin_text.h) into their `text`.
//   2. Keep a copy of `controls`, feed the event.
//   3. Apply what differs from the copy: text, shown, enabled, place (scaled with dip()), then
//      the focus if it differs from the real one; repaint the framed areas. Redraw suspended
//      meanwhile, one full redraw at the end. Then the accessible names and announcements.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "flow/controls.h"
#include "flow/layout_table.h"
#include "flow/update_state.h"
#include "host_link/status_text.h"
#include "host_link/tray_status.h"
#include "install/job.h"

namespace vl {

// The number is the page's index.
enum class Page : std::uint8_t {
    WelcomePage = 0,
    ChoosePinPage = 1,
    WorkingPage = 2,
    ResultPage = 3,
    RemovedPage = 4,
    ManagerPage = 5,
    ChangePinPage = 6,
    UnlockPage = 7,
};

struct ControlModel {
    std::string text;  // UTF-8; for a PIN box what it holds (masked on screen)
    bool shown = false;
    bool enabled = true;
    DipRect place;  // meaningful while shown
    // The name a screen reader reads for a PIN box: the text of its label on this page (the
    // system would take whichever label was created before the box). Empty: the system's own.
    std::string accessible_name;
    bool operator==(const ControlModel&) const = default;
};

struct ControlsModel {
    std::array<ControlModel, control_count> items;  // indexed by Control
    std::optional<Control> focus;                   // nullopt: no control has the focus
    // The control that lost the focus by being disabled, or the main button a page switch
    // handed it to while disabled: it gets the focus back once shown and enabled, as long as no
    // other control has taken it meanwhile.
    std::optional<Control> focus_to_return;
    // The window's name for a screen reader, "Velmoranth — <page title>", set at every page
    // switch (the caption itself stays "Velmoranth").
    std::string window_name;
    std::vector<FramedArea> framed_areas;  // in registration order, emptied per page

    ControlsModel();  // initial texts and start places; only main_button shown, all enabled

    ControlModel& operator[](Control c) { return items[index_of(c)]; }
    const ControlModel& operator[](Control c) const { return items[index_of(c)]; }
    bool operator==(const ControlsModel&) const = default;
};

struct UiState {
    Page page = Page::WelcomePage;

    // Launch flags (installed and secrets_present are recomputed after a failed installation).
    bool uninstall_requested = false;
    bool manager_mode = false;
    bool installed = false;
    bool secrets_present = false;
    Page page_after_unlock = Page::ManagerPage;  // or ChangePinPage

    bool remote_access_on = true;
    bool manager_unlocked = false;
    bool access_change_pending = false;
    // The close box was pressed while an installation or removal worked: the window is hidden,
    // and it goes (ending the program) once that job is done, so the job is never cut short.
    bool close_after_job = false;
    std::string notice;  // note_text on ManagerPage

    std::string verified_pin;  // the PIN the host service last accepted
    std::string pending_pin;   // the PIN of the unlock or change job in flight

    std::optional<JobResult> last_result;  // the last result shown on ResultPage or RemovedPage
    std::optional<TrayStatus> latest_tray_status;  // nullopt: no status (service unreachable)
    UpdateState update_state;

    ControlsModel controls;

    // Turns session start instants into the machine's wall clock for the sessions text; the
    // window sets machine_local_clock, tests fix a zone. Defaults to UTC.
    LocalClockFn local_clock;

    UiState();
};

// The state at start: launch flags from the command line and the probes, page_after_unlock
// from "--pin-degistir". The page is not shown yet (start_flow does it).
struct LaunchFlags {
    bool uninstall_requested = false;
    bool manager_mode = false;
    bool installed = false;
    bool secrets_present = false;
    bool pin_change_requested = false;
};
UiState initial_ui_state(const LaunchFlags& flags);

}  // namespace vl

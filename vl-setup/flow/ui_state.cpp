/*
 * Builds the state the window starts from: the controls model takes its texts and places from the
 * layout tables, and the launch flags are then copied over the defaults.
 */
#include "flow/ui_state.h"

namespace vl {

namespace {

LocalClock utc_clock(std::int64_t utc_ms) {
    constexpr std::int64_t ms_per_day = 86'400'000;
    std::int64_t of_day = utc_ms % ms_per_day;
    // The remainder of a negative instant is negative in C++. Adding a day turns -60'000 into
    // 86'340'000, which reads 23:59.
    if (of_day < 0) of_day += ms_per_day;
    const auto minutes = static_cast<int>(of_day / 60'000);
    return LocalClock{minutes / 60, minutes % 60};
}

}  // namespace

ControlsModel::ControlsModel() {
    for (const ControlSpec& spec : control_specs) {
        items[index_of(spec.control)].text = std::string(spec.initial_text);
    }
    for (const Placement& p : start_placements()) items[index_of(p.control)].place = p.place;
    (*this)[Control::main_button].shown = true;
}

UiState::UiState() : local_clock(utc_clock) {}

UiState initial_ui_state(const LaunchFlags& flags) {
    UiState ui;
    ui.uninstall_requested = flags.uninstall_requested;
    ui.manager_mode = flags.manager_mode;
    ui.installed = flags.installed;
    ui.secrets_present = flags.secrets_present;
    ui.page_after_unlock = flags.pin_change_requested ? Page::ChangePinPage : Page::ManagerPage;
    return ui;
}

}  // namespace vl

#pragma once
// The update button's state and its captions.
#include <string>
#include <utility>

#include "update/update_report.h"

namespace vl {

enum class UpdatePhase { Checking, UpToDate, Available, Downloading, Idle };

struct UpdateState {
    UpdatePhase phase = UpdatePhase::Checking;  // the window starts checking
    UpdateRelease offered;                      // meaningful only while phase is Available
    std::string failure;  // why the last check failed (Idle only); the next press shows it

    // The window starts checking; most states carry no failure.
    UpdateState(UpdatePhase p = UpdatePhase::Checking, UpdateRelease release = {},
                std::string why = {})
        : phase(p), offered(std::move(release)), failure(std::move(why)) {}
    bool operator==(const UpdateState&) const = default;
};

// The update button's caption and whether it can be pressed, for each state.
std::string update_button_caption(const UpdateState& state);
bool update_button_enabled(const UpdateState& state);

}  // namespace vl

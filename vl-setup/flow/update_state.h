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
    // The running check was started by the owner's press (Checking only): its failure is
    // shown at once. The check at start-up stays silent.
    bool asked_by_owner = false;

    // The window starts checking, unasked.
    UpdateState(UpdatePhase p = UpdatePhase::Checking, UpdateRelease release = {},
                bool asked = false)
        : phase(p), offered(std::move(release)), asked_by_owner(asked) {}
    bool operator==(const UpdateState&) const = default;
};

// The update button's caption and whether it can be pressed, for each state.
std::string update_button_caption(const UpdateState& state);
bool update_button_enabled(const UpdateState& state);

}  // namespace vl

#pragma once
// The update button's state and its captions.
#include <string>

#include "update/update_report.h"

namespace vl {

enum class UpdatePhase { Checking, UpToDate, Available, Downloading, Idle };

struct UpdateState {
    UpdatePhase phase = UpdatePhase::Checking;  // the window starts checking
    UpdateRelease offered;                      // meaningful only while phase is Available
    bool operator==(const UpdateState&) const = default;
};

// The update button's caption and whether it can be pressed, for each state.
std::string update_button_caption(const UpdateState& state);
bool update_button_enabled(const UpdateState& state);

}  // namespace vl

#pragma once
// Which owner-drawn buttons stand out in the accent gradient on which page.
#include "flow/controls.h"
#include "flow/ui_state.h"

namespace vl {

// True for the accent style, false for the normal one.
bool is_accent_button(Control button, Page page, bool manager_mode, bool remote_access_on);

}  // namespace vl

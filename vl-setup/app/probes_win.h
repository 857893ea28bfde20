#pragma once
// What is already on the machine, probed once at start. Every error counts as "no".
#include "flow/launch.h"

namespace vl {

MachineFacts probe_machine();

// Whether the host's secrets file exists (its metadata can be read).
bool secrets_file_present();

// Manager start-up removes the update download folder, unless this program runs from inside it
// (the update hand-off). Errors are ignored.
void remove_update_folder_unless_running_from_it();

}  // namespace vl

#pragma once
// Removing the host: its programs, shortcuts, service, installed-programs entry and files; the
// folder itself goes a few seconds later in a process of its own. The host data under
// ProgramData stays, so a reinstallation keeps the pairing.
#include "support/error.h"

namespace vl {

// Best effort throughout: every step is tried whatever the others did. The one failure it
// reports is a service still registered at the end (with the host program's own failure, if
// any, as cause), since the owner would otherwise believe the host gone. The caller holds
// the machine job lock.
Status uninstall();

// At the program's end: when this process ran a removal and runs from inside the folder it
// removed, the same delayed removal is started once more (hidden, its own process), so the
// folder and this program's file go once the program has exited. Best effort.
void finish_folder_removal_at_exit();

}  // namespace vl

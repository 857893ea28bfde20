#pragma once
// Removing the host: its programs, shortcuts, service, installed-programs entry and files; the
// folder itself goes a few seconds later in a process of its own. The host data under
// ProgramData stays, so a reinstallation keeps the pairing.
#include "support/error.h"

namespace vl {

struct RemovalOutcome {
    // The service is deleted, but its process did not end within the wait: remote access may
    // stay possible until the computer restarts.
    bool service_runs_until_restart = false;
};

// The service goes first: the host programs are stopped and the host service program's
// "uninstall" is run; if the service is still registered after that (not merely marked for
// deletion), the removal stops there with an error, the installed-programs entry, the
// shortcuts and every file kept, so that it can be tried again. Otherwise the rest is best
// effort: every later step is tried whatever the others did. The caller holds the machine job
// lock.
Result<RemovalOutcome> uninstall();

// At the program's end: when this process ran a removal and runs from inside the folder it
// removed, the same delayed removal is started once more (hidden, its own process), so the
// folder and this program's file go once the program has exited. Best effort.
void finish_folder_removal_at_exit();

}  // namespace vl

#pragma once
// Removing the host: its programs, shortcuts, service, installed-programs entry and files; the
// folder itself goes a few seconds later in a process of its own. The host data under
// ProgramData stays, so a reinstallation keeps the pairing.
namespace vl {

// Best effort throughout: never fails, reports nothing.
void uninstall();

// At the program's end: when this process ran a removal and runs from inside the folder it
// removed, the same delayed removal is started once more (hidden, its own process), so the
// folder and this program's file go once the program has exited. Best effort.
void finish_folder_removal_at_exit();

}  // namespace vl

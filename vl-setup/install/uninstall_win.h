#pragma once
// Removing the host: its programs, shortcuts, service, installed-programs entry and files; the
// folder itself goes a few seconds later in a process of its own. The host data under
// ProgramData stays, so a reinstallation keeps the pairing.
namespace vl {

// Best effort throughout: never fails, reports nothing.
void uninstall();

}  // namespace vl
